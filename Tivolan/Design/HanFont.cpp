#include "Design/HanFont.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>

void HanFont::apply(bool traditional) {
  // The face the application font resolved to before any change, not its alias ("Sans Serif"): an
  // alias in a list of families would hand Latin text to the Chinese face as well.
  static const QString baseFace = QFontInfo(QGuiApplication::font()).family();
  QFont font = QGuiApplication::font();
  font.setFamilies({baseFace, QString::fromLatin1(traditional ? traditionalFamily : simplifiedFamily)});
  QGuiApplication::setFont(font);
}
