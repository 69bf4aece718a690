#pragma once
// The four texts a playlist shows of a track.
#include <string>

namespace harvola {

// UTF-8; empty where the tags lack one.
struct TrackTexts {
    std::string title;
    std::string subtitle;
    std::string artist;
    std::string album;
};

}  // namespace harvola
