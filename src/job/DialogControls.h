#pragma once
// The controls bound to the dialog's members, in binding order.
#include "job/Controls.h"

struct DialogControls {
    SelectionControl& comboType;   // 1006, playlist type
    TextControl& gameFolder;       // 1003
    LineListControl& trackList;    // 1002
    CheckControl& allowVbr;        // 1008
    CheckControl& useFileNames;    // 1009
    NumberEditControl& maxSize;    // 1012, validated 1 to 512
    CheckControl& saveLog;         // 1016
    CheckControl& debug;           // 1014
    LineListControl& statusList;   // 1017
};
