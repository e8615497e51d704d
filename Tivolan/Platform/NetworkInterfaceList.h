#pragma once

#include <QStringList>

// Names of the network interfaces that are up, in the order the system lists them. May block.
class NetworkInterfaceList {
 public:
  virtual ~NetworkInterfaceList() = default;
  virtual QStringList availableInterfaceNames() = 0;
};
