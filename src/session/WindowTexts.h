#pragma once

namespace harvola {

// Texts and figures of the main window that every front end shows alike;
// the controls' own texts are the dialog template's (DialogTemplate.h).
namespace window_texts {

inline constexpr const char* kBrowseTitle = "Please select the ZAQ installation folder (Example: C:\\WTM\\ZAQ\\)";
inline constexpr const char* kWebTarget = "https://harvola.dev/";
inline constexpr const char* kMailTarget = "mailto:team@harvola.dev";
// The pause after each track of a build, so the player sees the list grow.
inline constexpr int kPauseAfterTrackMs = 50;
// After the engine's own line of a build stopped by the progress view's Cancel.
inline constexpr const char* kBuildCancelled = "The build was cancelled.";
// The progress view's caption while a build converts, and while it waits
// for a measurement of loudness.
inline constexpr const char* kProgressTitle = "Converting";
inline constexpr const char* kMeasuringTitle = "Measuring";
inline constexpr const char* kCancel = "Cancel";
// The track list's context menu.
inline constexpr const char* kRemoveTracks = "Remove";
inline constexpr const char* kClearTrackList = "Clear list";

}  // namespace window_texts

}  // namespace harvola
