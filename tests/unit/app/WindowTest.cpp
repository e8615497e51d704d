/*
 * Checks the default window height: the usable screen height, capped at 957, which also serves
 * when no height is given.
 */
#include "App/TivolanApp.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowTest, DefaultHeightIsTheScreensUsableHeightUpTo957) {
  EXPECT_EQ(TivolanApp::defaultWindowHeight(800), 800);
  EXPECT_EQ(TivolanApp::defaultWindowHeight(957), 957);
  EXPECT_EQ(TivolanApp::defaultWindowHeight(1200), 957);
  EXPECT_EQ(TivolanApp::defaultWindowHeight(std::nullopt), 957);
}

}  // namespace
