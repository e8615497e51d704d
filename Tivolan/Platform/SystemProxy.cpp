#include "Platform/SystemProxy.h"

bool isValidPortText(const QString& port) {
  if (port.isEmpty() || port.size() > 5) return false;
  for (QChar c : port) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return port.toInt() <= 65535;
}
