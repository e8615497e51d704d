/*
 * Runs the account tests under a Qt application with the test translation installed, exiting with
 * 2 if loading fails.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTranslator english;
  if (!english.load(QStringLiteral(TEST_QM_FILE))) return 2;
  QCoreApplication::installTranslator(&english);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
