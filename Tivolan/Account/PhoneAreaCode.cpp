#include "Account/PhoneAreaCode.h"

#include "Nodes/EndpointRegionCatalog.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <map>
#include <memory>

namespace {

// The compiled texts of one language, loaded once, so the picker can name regions in the language
// it is shown in whatever translation is installed.
const QTranslator* translatorFor(AppLanguage language) {
  static std::map<AppLanguage::Value, std::unique_ptr<QTranslator>> loaded;
  auto& slot = loaded[language.value()];
  if (!slot) {
    slot = std::make_unique<QTranslator>();
    const QString bundle = language.bundle();
    if (bundle.isEmpty() || !slot->load(bundle)) return nullptr;
  }
  return slot->isEmpty() ? nullptr : slot.get();
}

}  // namespace

QString PhoneAreaCode::countryName(AppLanguage language) const {
  const QString key = QStringLiteral("area.") + country.toUpper();
  const QByteArray id = key.toUtf8();
  QString text;
  if (const auto* translator = translatorFor(language)) {
    text = translator->translate(nullptr, id.constData());
  } else {
    text = qtTrId(id.constData());
  }
  if (!text.isEmpty() && text != key) return text;
  return EndpointRegionCatalog::regionName(country, language.resourceDirectory());
}

QString PhoneAreaCode::countryName(int language) const {
  return countryName(AppLanguage(static_cast<AppLanguage::Value>(language)));
}
