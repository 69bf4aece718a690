// Resource ids of harvola.exe, shared by harvola.rc and the code; plain
// #defines so the resource compiler reads them too. The controls' ids are
// the dialog template's (session/ControlIds.h).
#pragma once

#include "session/ControlIds.h"

#define IDD_HARVOLA_DIALOG 102
#define IDR_HARVOLA_ICON 130
// The progress view while a build converts, and its controls.
#define IDD_HARVOLA_PROGRESS 103
#define IDC_PROGRESS_TEXT 1100
#define IDC_PROGRESS_BAR 1101
