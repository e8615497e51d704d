/*
 * Checks national phone numbers against a small table keyed by calling code, and builds the masked
 * text for bound numbers. The length and prefix checks both read the table from rules(), and codes
 * without a row fall back to a general length range. Masking a stored number first reduces it to
 * its number characters, then splits off the calling code with the same table. Lengths are counted
 * in graphemes, not UTF-16 units.
 */
#include "Account/PhoneNumberValidator.h"

#include "API/Graphemes.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace PhoneNumberValidator {
namespace {

// The key must be bare digits: "86" finds its row and allows only 11, while "+86" finds none and
// gets the 4 to 15 range.
bool lengthAllowed(qsizetype length, const QString& areaCode) {
  const auto& table = rules();
  const auto row = table.find(areaCode);
  if (row == table.end()) return length >= 4 && length <= 15;
  return std::find(row->second.lengths.begin(), row->second.lengths.end(), length) != row->second.lengths.end();
}

// Judges a grapheme by its first code point, joining a surrogate pair first so that numerals
// outside the BMP are recognised. Any Unicode numeric type counts, so this accepts more than
// decimal digits.
bool isNumberCharacter(const QString& grapheme) {
  if (grapheme.isEmpty()) return false;
  const char32_t first = grapheme.at(0).isHighSurrogate() && grapheme.size() > 1
                             ? QChar::surrogateToUcs4(grapheme.at(0), grapheme.at(1))
                             : grapheme.at(0).unicode();
  return u_getIntPropertyValue(static_cast<UChar32>(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

const std::map<QString, Rule>& rules() {
  // Built once on first use. A repeated key would be dropped silently, since the map keeps the
  // first entry.
  static const std::map<QString, Rule> table{
      {QStringLiteral("86"), {{11}, QStringLiteral("1")}}, {QStringLiteral("886"), {{9}, QStringLiteral("9")}},
      {QStringLiteral("81"), {{10}, std::nullopt}},        {QStringLiteral("82"), {{10}, std::nullopt}},
      {QStringLiteral("65"), {{8}, std::nullopt}},         {QStringLiteral("60"), {{9, 10}, std::nullopt}},
      {QStringLiteral("1"), {{10}, std::nullopt}},         {QStringLiteral("44"), {{10}, std::nullopt}},
      {QStringLiteral("61"), {{9}, std::nullopt}},         {QStringLiteral("852"), {{8}, std::nullopt}},
      {QStringLiteral("843"), {{8}, std::nullopt}},
  };
  return table;
}

// Length is tested before the prefix: for "86", "13812345678" passes, while "23812345678" has the
// right length but fails on the leading "1".
bool validate(const QString& digits, const QString& areaCode) {
  if (digits.isEmpty()) return true;
  if (!lengthAllowed(Graphemes::count(digits), areaCode)) return false;
  const auto row = rules().find(areaCode);
  if (row == rules().end() || !row->second.leading) return true;
  return digits.startsWith(*row->second.leading);
}

// Differs from validate() in rejecting empty input, which validate() accepts so that an untouched
// field is not marked wrong.
bool isComplete(const QString& digits, const QString& areaCode) {
  return !digits.isEmpty() && validate(digits, areaCode) && lengthAllowed(Graphemes::count(digits), areaCode);
}

QString digits(const QString& text) {
  QString kept;
  for (const QString& character : Graphemes::split(text)) {
    if (isNumberCharacter(character)) kept += character;
  }
  return kept;
}

QString masked(const QString& areaCode, const QString& digits) {
  // Accepts the code with or without "+", so the result never gets a doubled sign.
  const QString code = areaCode.startsWith(u'+') ? areaCode.mid(1) : areaCode;
  const QStringList characters = Graphemes::split(digits);
  if (characters.size() < 7) return QStringLiteral("+") + code + u' ' + digits;
  // The stars are always four, however many characters they replace.
  return QStringLiteral("+") + code + u' ' + characters.mid(0, 3).join(QString()) + QStringLiteral("****") +
         characters.mid(characters.size() - 4).join(QString());
}

std::optional<QString> maskedDisplay(const std::optional<QString>& stored) {
  if (!stored) return std::nullopt;
  const QString trimmed = stored->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (trimmed.contains(u'*')) return trimmed;
  const QString number = digits(trimmed);
  const QStringList characters = Graphemes::split(number);
  // Returns the trimmed text rather than the extracted digits, so its punctuation stays.
  if (characters.size() < 5) return trimmed;

  std::vector<QString> codes;
  for (const auto& [code, rule] : rules()) codes.push_back(code);
  // Longest codes come first so that a short code cannot claim a number belonging to a longer one.
  // No code in the present table is a prefix of another, so this matters once such a row is added.
  std::stable_sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& code : codes) {
    if (number.startsWith(code) && code.size() < number.size()) return masked(code, number.mid(code.size()));
  }
  // No known code matched, so the first two characters stand in for it: "33612345678" becomes "+33
  // 612****5678". Full-width digits also end here, because the table's codes are ASCII.
  return masked(characters.mid(0, 2).join(QString()), characters.mid(2).join(QString()));
}

}  // namespace PhoneNumberValidator
