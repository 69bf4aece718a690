/*
 * Gives each playlist type its fixed names through one test for Gameplay; the other type gets the
 * login names.
 */
#include "playlist/PlaylistType.h"

namespace harvola {

const char* CopyPrefix(PlaylistType type) { return type == PlaylistType::Gameplay ? "HVRFileG" : "HVRFileL"; }

const char* PlaylistFileName(PlaylistType type) {
    return type == PlaylistType::Gameplay ? "inflight.m3u" : "login.m3u";
}

char PlaylistLetter(PlaylistType type) { return type == PlaylistType::Gameplay ? 'G' : 'L'; }

}  // namespace harvola
