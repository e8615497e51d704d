#include <QCoreApplication>
#include <gtest/gtest.h>

// Results reach the view model through queued calls and awaited replies: both need an application.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
