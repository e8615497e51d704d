/*
 * Cleans up region codes and asks ICU for their display names. Both functions trim and upper-case
 * first, so " jp " and "JP" lead to the same region.
 */
#include "Nodes/EndpointRegionCatalog.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace EndpointRegionCatalog {

std::optional<QString> normalized(const std::optional<QString>& code) {
  if (!code) return std::nullopt;
  QString result = code->trimmed().toUpper();
  if (result.isEmpty()) return std::nullopt;
  return result;
}

QString regionName(const QString& code, const QString& localeIdentifier) {
  const QString region = code.trimmed().toUpper();
  if (region.size() != 2 || !region.at(0).isLetter() || !region.at(1).isLetter()) return code;

  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale display = icu::Locale::forLanguageTag(localeIdentifier.toStdString(), status);
  if (U_FAILURE(status)) return code;
  // With the language left empty the locale holds just a region, which is what getDisplayCountry
  // names.
  const icu::Locale place("", region.toUtf8().constData());
  icu::UnicodeString name;
  place.getDisplayCountry(display, name);
  // The length is passed because ICU's buffer need not be null-terminated; fromUtf16 copies, so
  // the text outlives `name`.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(name.getBuffer()), name.length());
  // ICU answers an unknown region with the code itself.
  if (text.isEmpty() || text == region) return code;
  return text;
}

}  // namespace EndpointRegionCatalog
