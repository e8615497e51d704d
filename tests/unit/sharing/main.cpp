#include "Sharing/PosterFont.h"

#include <gtest/gtest.h>
#include <QGuiApplication>

// Translators, QSettings and text drawing need an application object; pictures draw offscreen.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  PosterFont::registerFonts();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
