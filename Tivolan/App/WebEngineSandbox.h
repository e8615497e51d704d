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

  static constexpr auto chromiumFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";
  // Chromium keeps its zygote processes, which exist to start sandboxed pages, for the app's whole
  // life, each mapping WebEngine's code; they also pin those pages in the app, where they could
  // otherwise go back to the system once the last page is closed. Without the sandbox they guard
  // nothing, so pages are then started without them. True when it added that to Chromium's flags.
  // Must run after the sandbox choice and before the first web page is made.
  static bool skipZygoteWithoutSandbox();
};
