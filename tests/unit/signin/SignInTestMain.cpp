#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

// Results reach the view model through queued calls and awaited replies: both need an application.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
#ifdef SIGNIN_TEST_QM
  // The flows' toasts in English, so texts with arguments can be checked filled in.
  QTranslator translator;
  if (translator.load(QStringLiteral(SIGNIN_TEST_QM))) QCoreApplication::installTranslator(&translator);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
