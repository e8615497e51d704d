/*
 * Counts, cuts and splits text by walking Qt's grapheme boundaries, whose positions are UTF-16
 * offsets.
 */
#include "API/Graphemes.h"

#include <QTextBoundaryFinder>

qsizetype Graphemes::count(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype n = 0;
  while (finder.toNextBoundary() > 0) ++n;
  return n;
}

QString Graphemes::left(const QString& text, qsizetype n) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  // An n beyond the text returns all of it; zero or less returns an empty text.
  for (qsizetype i = 0; i < n; ++i) {
    const auto next = finder.toNextBoundary();
    if (next < 0) break;
    end = next;
  }
  return text.left(end);
}

QStringList Graphemes::split(const QString& text) {
  QStringList parts;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  // For "a" plus a two-unit emoji the boundaries are 1 and 3, giving mid(0, 1) and mid(1, 2).
  for (auto next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
    parts.append(text.mid(start, next - start));
    start = next;
  }
  return parts;
}
