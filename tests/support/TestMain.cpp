// GoogleTest main with a Qt application object, for tests that need an event loop or QProcess; with
// TEST_MAIN_QM, a catalogue installed for the whole run (an area's English texts, so formats can be
// checked with their arguments filled in).
#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QCoreApplication app(argc, argv);
#ifdef TEST_MAIN_QM
  QTranslator texts;
  if (!texts.load(QStringLiteral(TEST_MAIN_QM))) return 2;
  QCoreApplication::installTranslator(&texts);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
