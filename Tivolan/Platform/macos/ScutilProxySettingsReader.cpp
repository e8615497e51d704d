/*
 * Runs scutil and reduces the printed dictionary to four on/off settings. The parser looks at each
 * line by itself and does not follow nesting; keys it does not know are passed over, and a known
 * key that is absent keeps its default.
 */
#include "Platform/macos/ScutilProxySettingsReader.h"

#include "Platform/CommandRunner.h"

#include <QStringList>

std::optional<SystemProxySettings> ScutilProxySettingsReader::parse(const QString& output) {
  if (!output.trimmed().startsWith(QLatin1String("<dictionary>"))) return std::nullopt;
  SystemProxySettings settings;
  for (const QString& raw : output.split(QLatin1Char('\n'))) {
    // "  HTTPEnable : 1" splits into "HTTPEnable" and "1"; a line such as "ExceptionsList :
    // <array> {" splits too, but matches no key below.
    const qsizetype colon = raw.indexOf(QLatin1String(" : "));
    if (colon < 0) continue;
    const QString key = raw.left(colon).trimmed();
    const bool on = raw.mid(colon + 3).trimmed() == QLatin1String("1");
    if (key == QLatin1String("HTTPEnable"))
      settings.httpEnabled = on;
    else if (key == QLatin1String("HTTPSEnable"))
      settings.httpsEnabled = on;
    else if (key == QLatin1String("SOCKSEnable"))
      settings.socksEnabled = on;
    else if (key == QLatin1String("ProxyAutoConfigEnable"))
      settings.autoConfigEnabled = on;
  }
  return settings;
}

std::optional<SystemProxySettings> ScutilProxySettingsReader::read() {
  return parse(m_runner.run(QStringLiteral("scutil"), {QStringLiteral("--proxy")}));
}
