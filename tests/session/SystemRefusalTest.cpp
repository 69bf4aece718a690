// What the system refuses while a window's build runs (memory above all, a
// resource, a library's own failure) ends the build with one error box and
// never the program: the previous playlist and its copies stay as they
// were, no temporary is left, and the next action runs.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "playlist/FileFailure.h"
#include "support/FolderContents.h"
#include "support/SessionHarness.h"
#include "support/WholePlaylist.h"

namespace {

struct Refusal {
    const char* name;
    std::function<void()> raise;
    std::string box;
};

std::vector<Refusal> Refusals() {
    return {
        {"memory", [] { throw std::bad_alloc(); }, kOutOfMemory},
        {"a thread",
         [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
         SystemRefusal(std::make_error_code(std::errc::resource_unavailable_try_again).message()).message},
        {"a library's failure", [] { throw std::runtime_error("basic_string::_M_create"); },
         SystemRefusal("basic_string::_M_create").message},
    };
}

}  // namespace

TEST(SystemRefusal, WhatTheSystemRefusesMidBuildIsOneErrorBoxAndThePreviousBuildStays) {
    for (const Refusal& refusal : Refusals()) {
        SCOPED_TRACE(refusal.name);
        fixtures::SessionHarness h;
        std::vector<std::string> tracks;
        for (int i = 0; i < 6; ++i) {
            tracks.push_back(fixtures::EncodeMp3(h.dir, "t" + std::to_string(i) + ".mp3", 1.0 + 0.1 * i, {"-b", "128"}));
        }
        h.Drop({tracks[0], tracks[1]});
        ASSERT_TRUE(h.Start().Succeeded());
        const auto before = fixtures::Snapshot(h.game);
        h.Drop({tracks.begin() + 2, tracks.end()});
        h.messages.shown.clear();

        size_t tracksDone = 0;
        h.window.duringRepaint = [&] {
            if (++tracksDone == 3) refusal.raise();  // with copies under their temporary names
        };
        const JobResult refused = h.Start();
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->kind, JobError::Kind::SystemRefused);
        EXPECT_EQ(h.messages.shown, std::vector<std::string>{refusal.box});
        EXPECT_EQ(fixtures::Snapshot(h.game), before) << "the previous playlist or its copies changed";
        EXPECT_EQ(fixtures::PartFilesIn(h.music), std::set<std::string>{});
        EXPECT_FALSE(h.session.Busy());

        h.window.duringRepaint = {};
        h.messages.shown.clear();
        EXPECT_TRUE(h.Start().Succeeded());
        EXPECT_EQ(h.messages.shown, std::vector<std::string>{});
        const std::string playlist = h.Playlist();
        size_t entries = 0;
        for (size_t at = playlist.find("#EXTINF"); at != std::string::npos; at = playlist.find("#EXTINF", at + 1)) {
            ++entries;
        }
        EXPECT_EQ(entries, tracks.size());
    }
}
