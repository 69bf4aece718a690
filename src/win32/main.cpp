#include <windows.h>

#include "win32/PlaylistApp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return CPlaylistApp(instance).InitInstance(); }
