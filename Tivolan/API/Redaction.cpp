/*
 * Masks texts for the log, cutting and counting by graphemes, not UTF-16 units.
 */
#include "API/Redaction.h"

#include "API/Graphemes.h"

QString Redaction::opaque(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("(空)");
  return QStringLiteral("…(len %1)").arg(Graphemes::count(text));
}

QString Redaction::email(const QString& text) {
  const auto at = text.indexOf(u'@');
  // Without an "@" there is no local part to cut, so nothing is kept.
  if (at < 0) return QStringLiteral("***");
  return Graphemes::left(text.left(at), 3) + QStringLiteral("***") + text.mid(at);
}
