#include "Platform/linux/ProcNetPortListenerCheck.h"

#include <QFile>

namespace {

constexpr auto kListenState = "0A";

}  // namespace

ProcNetPortListenerCheck::ProcNetPortListenerCheck(QString procNetDir) : m_procNetDir(std::move(procNetDir)) {}

bool ProcNetPortListenerCheck::tableHasListener(const QByteArray& table, int port) {
  const QList<QByteArray> lines = table.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {  // the first line is the column header
    const QList<QByteArray> fields = lines[i].simplified().split(' ');
    // "sl local_address rem_address st ...": local_address is HEXADDR:HEXPORT.
    if (fields.size() < 4 || fields[3] != kListenState) continue;
    const qsizetype colon = fields[1].lastIndexOf(':');
    if (colon < 0) continue;
    bool ok = false;
    const int localPort = fields[1].mid(colon + 1).toInt(&ok, 16);
    if (ok && localPort == port) return true;
  }
  return false;
}

bool ProcNetPortListenerCheck::isPortInUse(int port) {
  bool readAny = false;
  for (const char* name : {"tcp", "tcp6"}) {
    QFile file(m_procNetDir + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    readAny = true;
    if (tableHasListener(file.readAll(), port)) return true;
  }
  // Without any table we cannot tell; saying "in use" keeps us off a port that may be taken.
  return !readAny;
}
