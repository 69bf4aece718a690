// Ids of the main dialog's controls, named once for the code, the template
// table (DialogTemplate.h) and harvola.rc: plain #defines, so the resource
// compiler reads them too.
#pragma once

// As windows.h has them, for the builds without it.
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
// A control the program never addresses.
#ifndef IDC_STATIC
#define IDC_STATIC -1
#endif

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
#define IDC_CONVERT 1020
#define IDC_EVEN_LOUDNESS 1021
