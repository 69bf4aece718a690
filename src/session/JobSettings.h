#pragma once
// The dialog's members that a build reads, as they stand when it starts.
#include <cstdint>
#include <string>

#include "playlist/BuildOptions.h"
#include "playlist/PlaylistType.h"
#include "log/LogSwitches.h"

namespace harvola {

// Selection 0 of the type combo is Gameplay; anything else, "nothing selected"
// included, is the login screen.
[[nodiscard]] inline PlaylistType PlaylistTypeFromSelection(int selection) {
    return selection == 0 ? PlaylistType::Gameplay : PlaylistType::LoginScreen;
}

// m_bSaveLog and m_bDebug come from LogSwitches, which the status log reads.
struct JobSettings : LogSwitches {
    std::string m_strGameFolder;
    int32_t m_bAllowVbr = 0;
    int32_t m_bUseFileNames = 0;
    int32_t m_nMaxSizeMb = 0;
    // Converts what the game cannot play, or cannot take at its size, to MP3;
    // drops then take the other audio formats too.
    int32_t m_bConvert = 0;
    // Brings every track to the default loudness target.
    int32_t m_bEvenLoudness = 0;
};

// The engine's options for a build of the given type with these settings.
[[nodiscard]] BuildOptions ToBuildOptions(const JobSettings& settings, PlaylistType type, const std::string& codePage,
                            const std::string& logFileName);

}  // namespace harvola
