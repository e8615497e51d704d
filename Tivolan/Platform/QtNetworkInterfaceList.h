#pragma once

#include "Platform/NetworkInterfaceList.h"

// QNetworkInterface: interfaces that are up and running.
class QtNetworkInterfaceList final : public NetworkInterfaceList {
 public:
  QStringList availableInterfaceNames() override;
};
