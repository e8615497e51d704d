#include "App/WebEngineSandbox.h"

#include <QtGlobal>

#include <iostream>

#include <unistd.h>

bool WebEngineSandbox::disableForRoot(unsigned effectiveUserId, const std::function<void(const QString&)>& warn) {
  if (effectiveUserId != 0) return false;
  // Someone who already chose (either way) keeps the choice and hears nothing from us.
  if (qEnvironmentVariableIsSet(disableVariable)) return false;
  qputenv(disableVariable, "1");
  warn(
      QStringLiteral("Tivolan: running as root, so web pages inside the app run without Qt WebEngine's sandbox; "
                     "run Tivolan as a normal user to keep it."));
  return true;
}

bool WebEngineSandbox::disableForRoot() {
  return disableForRoot(static_cast<unsigned>(::geteuid()),
                        [](const QString& line) { std::cerr << line.toStdString() << '\n'; });
}
