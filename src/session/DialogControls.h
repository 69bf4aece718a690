#pragma once
// The controls bound to the dialog's members, in binding order.
#include "session/Controls.h"

namespace harvola {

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

// One object of each bound control, for a front end or a test to own; Bind
// hands them out in binding order. The order is written here and above only.
template <typename Selection, typename Text, typename Lines, typename Check, typename NumberEdit>
struct BoundControls {
    Selection comboType;
    Text gameFolder;
    Lines trackList;
    Check allowVbr;
    Check useFileNames;
    NumberEdit maxSize;
    Check saveLog;
    Check debug;
    Lines statusList;

    DialogControls Bind() {
        return DialogControls{comboType, gameFolder, trackList, allowVbr, useFileNames,
                              maxSize,   saveLog,    debug,     statusList};
    }
};

}  // namespace harvola
