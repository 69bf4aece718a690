// Checks that GoogleTest and gmock work in the Windows build, including test
// discovery through Wine at build time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <taglib/tstring.h>

#include <string>
#include <thread>

TEST(WindowsToolchain, TagLibConvertsUtf8BothWays) {
  const std::string utf8 = "Grüße ✓";
  const TagLib::String text(utf8, TagLib::String::UTF8);
  EXPECT_EQ(text.size(), 7u);
  EXPECT_EQ(text.to8Bit(true), utf8);
}

TEST(WindowsToolchain, ThreadsRunAndJoin) {
  int value = 0;
  std::thread worker([&value] { value = 42; });
  worker.join();
  EXPECT_THAT(value, testing::Eq(42));
}
