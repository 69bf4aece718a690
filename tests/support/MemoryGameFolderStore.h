#pragma once
// A remembered game folder kept in memory only, counting its writes, so a
// test never touches the user's settings.
#include <string>

#include "session/GameFolderStore.h"

using namespace harvola;

class MemoryGameFolderStore : public GameFolderStore {
public:
    std::string Read() const override { return folder; }
    void Write(const std::string& value) override {
        folder = value;
        ++writes;
    }
    std::string folder;
    int writes = 0;
};
