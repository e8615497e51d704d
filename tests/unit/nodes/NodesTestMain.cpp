#include <QCoreApplication>

#include <gtest/gtest.h>

// A Qt application object for the tests that post results back to an event loop.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
