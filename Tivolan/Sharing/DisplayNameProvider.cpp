#include "Sharing/DisplayNameProvider.h"

#include <QCoreApplication>
#include <QTranslator>

#include <algorithm>

namespace DisplayNameProvider {

const std::array<const char*, 5> fallbackPool = {
    //% "Speed Explorer"
    QT_TRID_NOOP("share.nickname.1"),
    //% "Night Owl Surfer"
    QT_TRID_NOOP("share.nickname.2"),
    //% "Homesick Streamer"
    QT_TRID_NOOP("share.nickname.3"),
    //% "Globe Trotter"
    QT_TRID_NOOP("share.nickname.4"),
    //% "Fast Lane Rider"
    QT_TRID_NOOP("share.nickname.5"),
};

QString resolve(const std::optional<QString>& nickname, int index, AppLanguage language) {
  const QString trimmed = nickname.value_or(QString()).trimmed();
  return trimmed.isEmpty() ? fallbackName(index, language) : trimmed;
}

QString fallbackName(int index, AppLanguage language) {
  const char* key = fallbackPool[static_cast<std::size_t>(std::clamp(index, 0, 4))];
  QString text;
  // The language's own catalogue when the program carries it, else the installed one.
  QTranslator translator;
  if (const QString bundle = language.bundle(); !bundle.isEmpty() && translator.load(bundle)) {
    text = translator.translate(nullptr, key);
  } else {
    text = qtTrId(key);
  }
  return text == QLatin1String(key) ? QString() : text;
}

}  // namespace DisplayNameProvider
