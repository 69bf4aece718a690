#pragma once
// The controls bound to the dialog's members, in binding order.
#include "session/ControlIds.h"
#include "session/Controls.h"

namespace harvola {

struct DialogControls {
    SelectionControl& comboType;   // IDC_PLAYLIST_TYPE
    TextControl& gameFolder;       // IDC_GAME_FOLDER
    EditableLineList& trackList;   // IDC_TRACK_LIST
    CheckControl& allowVbr;        // IDC_ALLOW_VBR
    CheckControl& useFileNames;    // IDC_USE_FILE_NAMES
    LinkControl& linkWeb;          // IDC_LINK_WEB
    LinkControl& linkMail;         // IDC_LINK_MAIL
    NumberEditControl& maxSize;    // IDC_MAX_SIZE, validated 1 to 512
    CheckControl& saveLog;         // IDC_SAVE_LOG
    CheckControl& debug;           // IDC_DEBUG
    LineListControl& statusList;   // IDC_STATUS_LIST
    CheckControl& convert;         // IDC_CONVERT
    CheckControl& evenLoudness;    // IDC_EVEN_LOUDNESS
};

// One object of each bound control, for a front end or a test to own; Bind
// hands them out in binding order. The order is written here and above only.
template <typename Selection, typename Text, typename Lines, typename Check, typename NumberEdit, typename Link>
struct BoundControls {
    Selection comboType;
    Text gameFolder;
    Lines trackList;
    Check allowVbr;
    Check useFileNames;
    Link linkWeb;
    Link linkMail;
    NumberEdit maxSize;
    Check saveLog;
    Check debug;
    Lines statusList;
    Check convert;
    Check evenLoudness;

    [[nodiscard]] DialogControls Bind() {
        return DialogControls{comboType, gameFolder, trackList, allowVbr,   useFileNames, linkWeb,
                              linkMail,  maxSize,    saveLog,   debug,      statusList,   convert,
                              evenLoudness};
    }
};

}  // namespace harvola
