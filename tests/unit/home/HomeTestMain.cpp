#include <QGuiApplication>

#include <gtest/gtest.h>

// A GUI application object (the animation view is a Qt Quick item); headless unless told otherwise,
// so that test discovery at build time runs without a display.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
