/*
 * Returns the application object's InitInstance result as the process exit code.
 */
#include "qt/PlaylistApp.h"

using namespace harvola;
using namespace harvola::qt;

int main(int argc, char* argv[]) {
    CPlaylistApp app(argc, argv);
    return app.InitInstance();
}
