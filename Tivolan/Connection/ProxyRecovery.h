#pragma once

#include <QString>

class QCoreApplication;
class SystemProxy;

// What every start of the app does for the system proxy before anything else touches it: a
// SIGTERM, SIGINT or SIGHUP from now on quits the event loop, so the about-to-quit handlers stop
// the core and put the user's proxy back; and a journal left by a run that ended without restoring
// (crash, kill) is replayed at once, also when this run never connects. Logs through the
// "tivolan.connection.recovery" category, so call it once the app's log output is set up, and only
// in the one instance that runs (a second launch that hands over must not touch the proxy).
class ProxyRecovery {
 public:
  // Returns whether a journal was replayed.
  static bool atStartUp(QCoreApplication& app, SystemProxy& proxy, const QString& journalPath);
  // The same with the platform's proxy and the journal's usual place.
  static bool atStartUp(QCoreApplication& app);
};
