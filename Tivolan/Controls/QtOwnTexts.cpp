/*
 * Swaps the translators for Qt's own texts: drops the previous pair, then installs the app's
 * supplement and Qt's catalogue, each only if it loads, so one can be in place without the other.
 */
#include "Controls/QtOwnTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcQtTexts, "tivolan.i18n")

}  // namespace

void QtOwnTexts::apply(AppLanguage language) {
  m_qt.reset();
  m_missingWords.reset();
  if (language == AppLanguage::english) return;
  // The last translator installed is asked first: Qt's catalogue, where it has a word, wins over
  // ours.
  QString name = language.resourceDirectory();
  name.replace(u'-', u'_');
  auto missing = std::make_unique<QTranslator>();
  if (missing->load(QStringLiteral(":/i18n/qtdialogs_%1.qm").arg(name))) {
    // The application does not take ownership: the member must keep the translator alive while it
    // is installed.
    QCoreApplication::installTranslator(missing.get());
    m_missingWords = std::move(missing);
  }
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto qt = std::make_unique<QTranslator>();
  // On failure the supplement installed above stays in use.
  if (!qt->load(QStringLiteral("qt_") + language.localeName(), folder)) {
    qCWarning(lcQtTexts) << "no Qt translation for" << language.localeName() << "in" << folder
                         << "- Qt's own dialogs keep some English words";
    return;
  }
  QCoreApplication::installTranslator(qt.get());
  m_qt = std::move(qt);
}
