/*
 * Settles, through environment variables, how Qt WebEngine's processes start. A root run first
 * gets the sandbox switched off, and skipZygoteWithoutSandbox() then reads that same variable
 * back, so the other order would leave the zygote flag out. Both calls leave existing choices
 * alone and return true only when they changed something.
 */
#include "App/WebEngineSandbox.h"

#include <QStringList>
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

bool WebEngineSandbox::skipZygoteWithoutSandbox() {
  const QByteArray disabled = qgetenv(disableVariable);
  const QStringList flags = QString::fromLocal8Bit(qgetenv(chromiumFlagsVariable)).split(u' ', Qt::SkipEmptyParts);
  // The variable counts as set unless it is empty or exactly "0"; a --no-sandbox flag is enough on
  // its own.
  const bool unsandboxed = (!disabled.isEmpty() && disabled != "0") || flags.contains(QStringLiteral("--no-sandbox"));
  if (!unsandboxed || flags.contains(QStringLiteral("--no-zygote"))) return false;
  // Existing flags are kept: "--a --b" becomes "--a --b --no-zygote".
  qputenv(chromiumFlagsVariable, (flags + QStringList{QStringLiteral("--no-zygote")}).join(u' ').toLocal8Bit());
  return true;
}
