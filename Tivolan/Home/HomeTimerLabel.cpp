/*
 * Turns text into a list of styled characters, changes colours and spacing in place, and renders
 * the list as HTML. compose() splits both strings and styles the date on its own before joining it
 * to the prefix; toRichText() takes the result. A gap is stored on the character to its left.
 */
#include "Home/HomeTimerLabel.h"

#include <QTextBoundaryFinder>

namespace HomeTimerLabel {

namespace {

bool isNumber(const Character& character) {
  // Decimal, digit or other numeric characters, the ASCII digits among them.
  const QString& text = character.text;
  if (text.isEmpty()) return false;
  // Code points above U+FFFF take two UTF-16 units, so a leading pair is joined before the test.
  // Later code points of the character are not looked at.
  const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                             ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                             : text.at(0).unicode();
  return QChar::isNumber(first);
}

}  // namespace

Attributed plain(const QString& text) {
  Attributed out;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  while (finder.toNextBoundary() != -1) {
    const qsizetype end = finder.position();
    out.push_back({text.mid(start, end - start), std::nullopt, 0});
    start = end;
  }
  return out;
}

void colorDigits(Attributed& text, const QColor& color) {
  for (Character& character : text)
    if (isNumber(character)) character.color = color;
}

void applyValueGroupSpacing(Attributed& text) {
  if (text.size() < 2) return;
  // In "2025-01" the 5 and the hyphen get the 2 points, since each stands just before a change
  // between number and non-number.
  for (size_t i = 1; i < text.size(); ++i)
    if (isNumber(text[i - 1]) != isNumber(text[i])) text[i - 1].kern = 2.0;
}

void applySegmentSpacing(Attributed& text) {
  if (!text.empty()) text.back().kern = 2.0;
}

Attributed compose(bool memberActive, const QString& prefix, const QString& endDate, const QColor& success) {
  Attributed label = plain(prefix);
  if (!memberActive || endDate.isEmpty()) return label;
  Attributed date = plain(endDate);
  colorDigits(date, success);
  applyValueGroupSpacing(date);
  // The prefix's last character carries the gap to the date, so this has to come before the join.
  // An empty prefix gets no gap.
  applySegmentSpacing(label);
  label.insert(label.end(), date.begin(), date.end());
  return label;
}

QString toRichText(const Attributed& text) {
  QString html;
  for (const Character& character : text) {
    const QString escaped = character.text.toHtmlEscaped();
    if (!character.color && character.kern == 0) {
      html += escaped;
      continue;
    }
    QString style;
    if (character.color) style += QStringLiteral("color:%1;").arg(character.color->name(QColor::HexRgb));
    if (character.kern != 0) style += QStringLiteral("letter-spacing:%1px;").arg(character.kern);
    html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escaped);
  }
  return html;
}

}  // namespace HomeTimerLabel
