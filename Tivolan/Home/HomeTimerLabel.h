#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

// The membership pill's label as styled characters: the end date's digits in the success colour,
// kerning between digit groups and separators, and after the prefix. Characters are
// user-perceived characters, so a combined character is styled as one.
namespace HomeTimerLabel {

struct Character {
  QString text;
  std::optional<QColor> color;  // none: the label's own colour
  double kern = 0;              // points added after the character
  bool operator==(const Character&) const = default;
};
using Attributed = std::vector<Character>;

Attributed plain(const QString& text);
void colorDigits(Attributed& text, const QColor& color);
void applyValueGroupSpacing(Attributed& text);
void applySegmentSpacing(Attributed& text);

// memberActive: the prefix, then the end date styled; otherwise (and with an empty date) the
// prefix alone, unstyled.
Attributed compose(bool memberActive, const QString& prefix, const QString& endDate, const QColor& success);
// The label as Qt rich text (escaped, colours and letter spacing per character).
QString toRichText(const Attributed& text);

}  // namespace HomeTimerLabel
