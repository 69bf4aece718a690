/*
 * Hands the command line to the application object, whose InitInstance result becomes the
 * process's exit code.
 */
#include "app/PlaylistApp.h"

int main(int argc, char* argv[]) {
    CPlaylistApp app(argc, argv);
    return app.InitInstance();
}
