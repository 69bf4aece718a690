/*
 * Starts the application; InitInstance's result becomes the process exit code.
 */
#include <windows.h>

#include "win32/PlaylistApp.h"

using namespace harvola;
using namespace harvola::win32;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return CPlaylistApp(instance).InitInstance(); }
