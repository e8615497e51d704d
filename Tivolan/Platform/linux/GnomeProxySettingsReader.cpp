/*
 * Asks gsettings for the desktop's proxy mode and turns it into flags, looking up the three hosts
 * only in manual mode, so a read takes one tool run or four.
 */
#include "Platform/linux/GnomeProxySettingsReader.h"

#include "Platform/CommandRunner.h"
#include "Platform/linux/GnomeSystemProxy.h"

std::optional<SystemProxySettings> GnomeProxySettingsReader::read() {
  auto get = [this](const QString& schema, const QString& key) {
    return GnomeSystemProxy::parseStringValue(
        m_runner.run(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key}));
  };
  const auto mode = get(QStringLiteral("org.gnome.system.proxy"), QStringLiteral("mode"));
  // No readable mode gives no settings at all, unlike "none", which returns them with their
  // defaults.
  if (!mode) return std::nullopt;
  SystemProxySettings settings;
  if (*mode == QLatin1String("auto")) {
    settings.autoConfigEnabled = true;
  } else if (*mode == QLatin1String("manual")) {
    auto hostSet = [&](const char* kind) {
      // A host printed as '' parses to an empty string and counts as unset, as does unparsable
      // output.
      return !get(QStringLiteral("org.gnome.system.proxy.") + QLatin1String(kind), QStringLiteral("host"))
                  .value_or(QString())
                  .isEmpty();
    };
    settings.httpEnabled = hostSet("http");
    settings.httpsEnabled = hostSet("https");
    settings.socksEnabled = hostSet("socks");
  }
  return settings;
}
