/*
 * Runs lsof synchronously for each question; -nP skips host and port name lookups, which the
 * answer does not need.
 */
#include "Platform/macos/LsofPortListenerCheck.h"

#include "Platform/CommandRunner.h"

bool LsofPortListenerCheck::isPortInUse(int port) {
  const QString output =
      m_runner.run(QStringLiteral("lsof"),
                   {QStringLiteral("-iTCP:%1").arg(port), QStringLiteral("-sTCP:LISTEN"), QStringLiteral("-nP")},
                   CommandRunner::Output::standardOutputOnly);
  return !output.trimmed().isEmpty();
}
