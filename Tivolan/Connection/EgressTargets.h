#pragma once

#include <QList>
#include <QString>

// One IP-echo service of the egress probe, answering plain HTTP.
struct EgressTarget {
  QString label;  // short name used only in texts
  QString host;   // host name, or an IPv4 literal for the literal target
  QString path;
  int port = 80;
  bool operator==(const EgressTarget&) const = default;
};

// The probe's targets; fixed settings of the application build. The baseline asks the first
// foreign target without the proxy.
struct EgressTargets {
  QList<EgressTarget> mainland;  // reply holds the address in a "cip" field or as plain text
  QList<EgressTarget> foreign;   // reply is the address
  EgressTarget literal;          // key=value lines with "ip" and optionally "colo"

  // The targets compiled in (CMake cache TIVOLAN_EGRESS_*_TARGETS).
  static EgressTargets fromBuildSettings();
  // "label|host|path[|port];label|host|path[|port]"; malformed entries are skipped.
  static QList<EgressTarget> parseList(const QString& setting);
};
