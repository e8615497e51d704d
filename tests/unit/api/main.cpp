#include <QCoreApplication>
#include <gtest/gtest.h>

// The API code awaits QNetworkReply and reads the application directory: both need an application.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
