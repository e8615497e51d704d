#pragma once

#include <QString>

#include <functional>

// Qt WebEngine will not start its sandbox for the root user and then ends the whole process, so the
// app switches the sandbox off, once and with a warning, when it runs as root. Any other user keeps
// the sandbox. Must run before the first web page is made.
class WebEngineSandbox {
 public:
  static constexpr auto disableVariable = "QTWEBENGINE_DISABLE_SANDBOX";

  // True when it switched the sandbox off for this process. `warn` receives the one warning line.
  static bool disableForRoot(unsigned effectiveUserId, const std::function<void(const QString&)>& warn);
  // The same for the running process, warning on standard error.
  static bool disableForRoot();
};
