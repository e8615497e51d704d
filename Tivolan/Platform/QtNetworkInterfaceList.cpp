/*
 * Asks Qt afresh on each call and keeps every interface that is both up and running, loopback
 * included.
 */
#include "Platform/QtNetworkInterfaceList.h"

#include <QNetworkInterface>

QStringList QtNetworkInterfaceList::availableInterfaceNames() {
  QStringList names;
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    const auto flags = i.flags();
    if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)) names << i.name();
  }
  return names;
}
