// Resource and control ids of the main window, shared by harvola.rc and the
// code; plain #defines so the resource compiler reads them too.
#pragma once

#define IDD_HARVOLA_DIALOG 102
#define IDR_HARVOLA_ICON 130

#define IDC_START 1000
#define IDC_TRACK_LIST 1002
#define IDC_GAME_FOLDER 1003
#define IDC_BROWSE 1004
#define IDC_PLAYLIST_TYPE 1006
#define IDC_ALLOW_VBR 1008
#define IDC_USE_FILE_NAMES 1009
#define IDC_LINK_WEB 1010
#define IDC_LINK_MAIL 1011
#define IDC_MAX_SIZE 1012
#define IDC_DEBUG 1014
#define IDC_SAVE_LOG 1016
#define IDC_STATUS_LIST 1017
#define IDC_RESET_PLAYLIST 1018
#define IDC_RANDOMIZE 1019

namespace harvola::win32 {


}  // namespace harvola::win32
