#pragma once

#include <QString>

#include <map>
#include <optional>
#include <vector>

// Per-country rules for the national part of a mobile number, and the masked display of bound
// numbers ("+86 138****5678"). An area code is the country calling code as digits without "+";
// lengths count user-perceived characters.
namespace PhoneNumberValidator {

struct Rule {
  std::vector<int> lengths;        // allowed lengths of the national number
  std::optional<QString> leading;  // the number must begin with it, when present
  bool operator==(const Rule&) const = default;
};

// Codes without a row take any length from 4 to 15.
const std::map<QString, Rule>& rules();

// True for empty digits and for a number that satisfies its code's rule.
bool validate(const QString& digits, const QString& areaCode);
bool isComplete(const QString& digits, const QString& areaCode);
// The characters of the text that are numbers of any script (full-width, CJK numerals, circled
// digits ...), kept as they are, in order.
QString digits(const QString& text);
// "+" code, a space, the digits; from seven characters on the middle becomes "****".
QString masked(const QString& areaCode, const QString& digits);
// A stored E.164 number shown masked; nothing for a blank text. Already masked text and numbers
// of fewer than five digits come back trimmed but otherwise unchanged.
std::optional<QString> maskedDisplay(const std::optional<QString>& stored);

}  // namespace PhoneNumberValidator
