#pragma once
// The values a playlist build reads, as they stand when it starts.
#include <cstdint>
#include <string>

enum class PlaylistType { Gameplay, LoginScreen };

// Selection 0 of the type combo is Gameplay; anything else, "nothing selected"
// included, is the login screen.
inline PlaylistType PlaylistTypeFromSelection(int selection) {
    return selection == 0 ? PlaylistType::Gameplay : PlaylistType::LoginScreen;
}

struct JobSettings {
    std::string m_strGameFolder;
    int32_t m_bAllowVbr = 0;
    int32_t m_bUseFileNames = 0;
    int32_t m_nMaxSizeMb = 0;
    int32_t m_bSaveLog = 0;
    int32_t m_bDebug = 0;
};
