#pragma once

#include "API/AppLanguage.h"
#include "Controls/QtOwnTexts.h"

#include <QString>
#include <QTranslator>

#include <memory>

class QQmlEngine;

// Installs the translation of the chosen language, with the Han glyph forms of that language
// (HanFont) and Qt's own texts in it (QtOwnTexts: its dialogs' words), and re-translates the QML
// views. A key with no translation shows the key itself (qtTrId's behaviour).
class AppTranslator {
 public:
  explicit AppTranslator(QQmlEngine* engine = nullptr) : m_engine(engine) {}

  // Loads the language's compiled translation from the program's resources.
  bool apply(AppLanguage language);
  // Loads a compiled translation file; false (and no translation installed) when it cannot be read.
  bool applyFile(const QString& qmPath);

 private:
  std::unique_ptr<QTranslator> m_translator;
  QtOwnTexts m_qtTexts;
  QQmlEngine* m_engine;
};
