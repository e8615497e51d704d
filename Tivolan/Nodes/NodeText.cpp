/*
 * Looks up texts by id through Qt's translations and puts one integer into the pattern's
 * placeholder.
 */
#include "Nodes/NodeText.h"

#include <QCoreApplication>

namespace NodeText {
namespace {

QString fill(QString pattern, std::int64_t value) {
  const QString number = QString::number(value);
  // "%1" takes precedence: a pattern holding both placeholders keeps its "%lld" as written.
  if (pattern.contains(QLatin1String("%1"))) return pattern.replace(QLatin1String("%1"), number);
  return pattern.replace(QLatin1String("%lld"), number);
}

}  // namespace

QString text(const char* key) { return qtTrId(key); }

QString format(const char* key, std::int64_t value) { return fill(qtTrId(key), value); }

QString milliseconds(std::int64_t value) {
  // The key doubles as the untranslated text.
  return fill(qtTrId("%lld ms"), value);
}

}  // namespace NodeText
