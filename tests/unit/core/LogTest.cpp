// Fatal log lines: the line gets out and the process ends at once with status 1.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Log.h"

namespace vesk {
namespace {

TEST(LogDeathTest, FatalWritesTheLineAndSkipsStaticTeardown) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Exit handlers stand for the static destructors that would race the still-running loops.
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("static teardown ran\n", stderr); });
        coreLog().fatal("listen tcp 127.0.0.1:1080: bind: address already in use");
      },
      ::testing::ExitedWithCode(1),
      "[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9:]{8} listen tcp 127.0.0.1:1080: bind: address already in use\n$");
}

}  // namespace
}  // namespace vesk
