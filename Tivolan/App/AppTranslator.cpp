/*
 * Swaps the application's translation: the old one is removed before the new file is tried, and
 * QML texts are re-evaluated last, even when loading failed.
 */
#include "App/AppTranslator.h"

#include "Design/HanFont.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlEngine>

namespace {

Q_LOGGING_CATEGORY(lcTranslator, "tivolan.i18n")

}  // namespace

bool AppTranslator::apply(AppLanguage language) {
  const auto path = language.bundle();
  // An empty path does not stop here: applyFile still removes the previous translation and returns
  // false.
  if (path.isEmpty()) qCWarning(lcTranslator) << "no translation for" << language.resourceDirectory();
  HanFont::apply(language == AppLanguage::traditionalChinese);
  m_qtTexts.apply(language);
  return applyFile(path);
}

bool AppTranslator::applyFile(const QString& qmPath) {
  if (m_translator) QCoreApplication::removeTranslator(m_translator.get());
  m_translator.reset();
  auto translator = std::make_unique<QTranslator>();
  const bool loaded = !qmPath.isEmpty() && translator->load(qmPath);
  if (loaded) {
    QCoreApplication::installTranslator(translator.get());
    // Qt does not take ownership of an installed translator, so the member keeps it alive.
    m_translator = std::move(translator);
  } else if (!qmPath.isEmpty()) {
    qCWarning(lcTranslator) << "cannot load" << qmPath;
  }
  if (m_engine) m_engine->retranslate();
  return loaded;
}
