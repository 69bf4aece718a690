// The main dialog's template, written once: harvola.rc expands it into
// dialog 102 for Windows, the Qt window makes its widgets from it, and the
// tests hold the Qt widgets against it. Above the C++ part it is plain
// preprocessor text, which the resource compiler reads too.
//
// A row: id, kind, text, then x, y, width and height in dialog units. The
// rows are in template order, which is the tab order, and in z-order. The
// kind names the control's class and styles; each window maps it to its own
// (harvola.rc, qt/TemplateWidgets.cpp), so a new row of a known kind is one
// line here and nothing else.
#pragma once

#include "session/ControlIds.h"

#define HARVOLA_DIALOG_CAPTION "Harvola"
#define HARVOLA_DIALOG_WIDTH 276
#define HARVOLA_DIALOG_HEIGHT 312

// clang-format off
#define HARVOLA_DIALOG_CONTROLS(ROW) \
    ROW(IDC_SAVE_LOG,       AutoCheck,      "Save log to hvq.log",                                     14, 161, 105, 10) \
    ROW(IDC_DEBUG,          AutoCheck,      "Debug mode",                                             143, 161,  57, 10) \
    ROW(IDC_GAME_FOLDER,    Edit,           "",                                                        66, 187, 141, 12) \
    ROW(IDC_BROWSE,         PushButton,     "Browse",                                                 214, 186,  50, 14) \
    ROW(IDC_PLAYLIST_TYPE,  DropList,       "",                                                        66, 206,  62, 43) \
    ROW(IDC_MAX_SIZE,       DigitsEdit,     "",                                                       224, 206,  28, 12) \
    ROW(IDC_ALLOW_VBR,      MultiLineCheck, "Allow VBR encoded files\n(may cause playback problems)",  14, 223, 122, 20) \
    ROW(IDC_USE_FILE_NAMES, MultiLineCheck, "Use filenames instead of ID3 tags for playlist entries", 143, 223, 113, 20) \
    ROW(IDC_CONVERT,        MultiLineCheck, "Convert other formats and VBR files to MP3 (slower)",     14, 246, 242, 10) \
    ROW(IDC_EVEN_LOUDNESS,  AutoCheck,      "Even out loudness",                                       14, 259, 242, 10) \
    ROW(IDC_START,          PushButton,     "Start",                                                    7, 283,  50, 16) \
    ROW(IDC_RESET_PLAYLIST, PushButton,     "Reset playlist",                                          66, 283,  50, 16) \
    ROW(IDOK,               DefaultButton,  "Exit",                                                   124, 283,  50, 16) \
    ROW(IDC_TRACK_LIST,     TrackList,      "",                                                        14,  37, 250, 46) \
    ROW(IDC_STATIC,         Text,           "Please drag all mp3 files you want to have in the playlist into the white window below.", \
                                                                                                       14,  18, 250, 19) \
    ROW(IDC_STATIC,         Text,           "ZAQ Folder:",                                             14, 189,  42,  9) \
    ROW(IDC_STATIC,         Text,           "Playlist Type:",                                          14, 208,  44,  8) \
    ROW(IDC_STATIC,         Group,          "Status",                                                   7, 108, 261, 66) \
    ROW(IDC_STATIC,         Group,          "Settings",                                                 7, 176, 261, 100) \
    ROW(IDC_STATIC,         Group,          "Music files",                                              7,   7, 261, 97) \
    ROW(IDC_LINK_WEB,       Link,           "harvola.dev",                                            179, 279,  85,  8) \
    ROW(IDC_LINK_MAIL,      Link,           "team@harvola.dev",                                       179, 288,  83,  8) \
    ROW(IDC_STATIC,         Text,           "Build #11 (2003-07-22)",                                 179, 297,  76,  8) \
    ROW(IDC_STATIC,         Text,           "Dont allow files larger than",                           136, 208,  86,  8) \
    ROW(IDC_STATIC,         Text,           "MB",                                                     254, 208,  10,  8) \
    ROW(IDC_STATUS_LIST,    StatusList,     "",                                                        14, 119, 250, 40) \
    ROW(IDC_RANDOMIZE,      PushButton,     "Randomize tracks",                                       191,  87,  73, 14)
// clang-format on

#ifndef RC_INVOKED

namespace harvola::dialog_template {

// What each kind is on Windows (harvola.rc):
//   AutoCheck       check box, tab stop
//   MultiLineCheck  check box whose text wraps, tab stop
//   Edit            edit: border, horizontal auto-scroll, tab stop
//   DigitsEdit      the same, digits only, right-aligned
//   PushButton      push button, tab stop
//   DefaultButton   the default push button, tab stop
//   DropList        drop-down list (no typing), sorted, vertical scroll bar,
//                   tab stop; its height includes the opened list
//   TrackList       list box in insertion order: notify, extended selection
//                   (several lines at once), no integral height,
//                   vertical scroll bar, tab stop, static edge, takes drops
//   StatusList      the same with one selection, sorted style, no drops
//   Text, Link      left-aligned static text (a link: see linkstatic)
//   Group           group box
enum class ControlKind {
    AutoCheck,
    MultiLineCheck,
    Edit,
    DigitsEdit,
    PushButton,
    DefaultButton,
    DropList,
    TrackList,
    StatusList,
    Text,
    Link,
    Group,
};

struct ControlRow {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, width, height;  // dialog units
};

inline constexpr ControlRow kControls[] = {
#define HARVOLA_CONTROL_ROW(id, kind, text, x, y, width, height) {id, ControlKind::kind, text, x, y, width, height},
    HARVOLA_DIALOG_CONTROLS(HARVOLA_CONTROL_ROW)
#undef HARVOLA_CONTROL_ROW
};

inline constexpr const char* kCaption = HARVOLA_DIALOG_CAPTION;
inline constexpr int kWidth = HARVOLA_DIALOG_WIDTH;
inline constexpr int kHeight = HARVOLA_DIALOG_HEIGHT;

// The items of the playlist type box, there from the dialog's creation on
// (the template's initialisation data): index 0 is Gameplay.
inline constexpr const char* kPlaylistTypeItems[] = {"Gameplay", "Login Screen"};

// The text of control id in the table.
[[nodiscard]] constexpr const char* TextOf(int id) {
    for (const ControlRow& row : kControls) {
        if (row.id == id) return row.text;
    }
    return "";
}

// Whether Tab stops at a control of this kind.
[[nodiscard]] constexpr bool TakesTabStop(ControlKind kind) {
    return kind != ControlKind::Text && kind != ControlKind::Link && kind != ControlKind::Group;
}

}  // namespace harvola::dialog_template

#endif  // RC_INVOKED
