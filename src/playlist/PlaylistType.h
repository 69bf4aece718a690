#pragma once

namespace harvola {

// The two playlists the game reads, and the names that go with each.
enum class PlaylistType { Gameplay, LoginScreen };

// Every copy's name starts with this, followed by the type's letter.
inline constexpr const char* kCopyBasePrefix = "HVRFile";

[[nodiscard]] const char* CopyPrefix(PlaylistType type);        // "HVRFileG" or "HVRFileL"
[[nodiscard]] const char* PlaylistFileName(PlaylistType type);  // "inflight.m3u" or "login.m3u"
[[nodiscard]] char PlaylistLetter(PlaylistType type);           // 'G' or 'L'

}  // namespace harvola
