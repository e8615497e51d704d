/*
 * Parses the compiled-in target strings into lists, dropping bad entries one by one so that the
 * rest stay usable.
 */
#include "Connection/EgressTargets.h"

#include "Connection/EgressBuildSettings.h"

#include <QStringList>

QList<EgressTarget> EgressTargets::parseList(const QString& setting) {
  QList<EgressTarget> targets;
  for (const QString& entry : setting.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QStringList fields = entry.split(QLatin1Char('|'));
    // The host must not be empty and the path must start with "/", but an empty label is accepted.
    if (fields.size() < 3 || fields.size() > 4 || fields[1].isEmpty() || !fields[2].startsWith(QLatin1Char('/')))
      continue;
    EgressTarget target{.label = fields[0], .host = fields[1], .path = fields[2]};
    // Without a fourth field the port stays 80; "x|host|/|0" is dropped entirely, not given the
    // default.
    if (fields.size() == 4) {
      bool ok = false;
      target.port = fields[3].toInt(&ok);
      if (!ok || target.port < 1 || target.port > 65535) continue;
    }
    targets << target;
  }
  return targets;
}

EgressTargets EgressTargets::fromBuildSettings() {
  EgressTargets targets;
  targets.mainland = parseList(QStringLiteral(TIVOLAN_EGRESS_MAINLAND_TARGETS));
  targets.foreign = parseList(QStringLiteral(TIVOLAN_EGRESS_FOREIGN_TARGETS));
  // Only the first valid entry counts. With none, value(0) yields a default target with an empty
  // host and port 80.
  targets.literal = parseList(QStringLiteral(TIVOLAN_EGRESS_LITERAL_TARGET)).value(0);
  return targets;
}
