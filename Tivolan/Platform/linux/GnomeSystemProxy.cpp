#include "Platform/linux/GnomeSystemProxy.h"

#include "Platform/CommandRunner.h"

namespace {

const QString kProxySchema = QStringLiteral("org.gnome.system.proxy");
const QString kSocksSchema = QStringLiteral("org.gnome.system.proxy.socks");

bool isKnownMode(const QString& mode) {
  return mode == QLatin1String("none") || mode == QLatin1String("manual") || mode == QLatin1String("auto");
}

}  // namespace

std::optional<QString> GnomeSystemProxy::parseStringValue(const QString& output) {
  const QString text = output.trimmed();
  if (text.size() < 2) return std::nullopt;
  const QChar quote = text.front();
  if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || text.back() != quote) return std::nullopt;
  QString value;
  for (qsizetype i = 1; i < text.size() - 1; ++i) {
    QChar c = text[i];
    if (c == quote) return std::nullopt;  // an unescaped quote inside: not one string
    if (c != QLatin1Char('\\')) {
      value += c;
      continue;
    }
    if (++i >= text.size() - 1) return std::nullopt;
    const QChar e = text[i];
    switch (e.unicode()) {
      case 'n': value += QLatin1Char('\n'); break;
      case 't': value += QLatin1Char('\t'); break;
      case 'r': value += QLatin1Char('\r'); break;
      case 'b': value += QLatin1Char('\b'); break;
      case 'f': value += QLatin1Char('\f'); break;
      case 'v': value += QLatin1Char('\v'); break;
      case 'a': value += QLatin1Char('\a'); break;
      case 'u':
      case 'U': {
        const int digits = e == QLatin1Char('u') ? 4 : 8;
        if (i + digits >= text.size()) return std::nullopt;
        bool ok = false;
        const uint code = text.mid(i + 1, digits).toUInt(&ok, 16);
        if (!ok) return std::nullopt;
        const char32_t cp = code;
        value += QString::fromUcs4(&cp, 1);
        i += digits;
        break;
      }
      default: value += e;  // \\, \' and \" stand for themselves
    }
  }
  return value;
}

QString GnomeSystemProxy::stringLiteral(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
  return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString GnomeSystemProxy::get(const QString& schema, const QString& key) {
  return m_runner.run(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
}

QString GnomeSystemProxy::set(const QString& schema, const QString& key, const QString& value) {
  return m_runner.run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value}).trimmed();
}

QStringList GnomeSystemProxy::listServices() {
  // Without the schema (no GNOME settings installed) there is nothing to point at us.
  const auto mode = parseStringValue(get(kProxySchema, QStringLiteral("mode")));
  if (!mode) return {};
  return {QString::fromLatin1(serviceName)};
}

ProxyServiceState GnomeSystemProxy::read(const QString& service) {
  ProxyServiceState state{.service = service};
  state.mode = parseStringValue(get(kProxySchema, QStringLiteral("mode"))).value_or(QString());
  state.enabled = state.mode == QLatin1String("manual");
  state.server = parseStringValue(get(kSocksSchema, QStringLiteral("host"))).value_or(QString());
  const QString port = get(kSocksSchema, QStringLiteral("port")).trimmed();
  state.port = isValidPortText(port) ? port : QString();
  return state;
}

QString GnomeSystemProxy::pointAt(const QString& /*service*/, const QString& host, int port) {
  QStringList failures;
  for (const QString& out : {set(kSocksSchema, QStringLiteral("host"), stringLiteral(host)),
                             set(kSocksSchema, QStringLiteral("port"), QString::number(port)),
                             set(kProxySchema, QStringLiteral("mode"), stringLiteral(QStringLiteral("manual")))}) {
    if (!out.isEmpty()) failures << out;
  }
  return failures.join(QStringLiteral(" / "));
}

void GnomeSystemProxy::write(const ProxyServiceState& state) {
  set(kSocksSchema, QStringLiteral("host"), stringLiteral(state.server));
  set(kSocksSchema, QStringLiteral("port"), isValidPortText(state.port) ? state.port : QStringLiteral("0"));
  const QString mode = isKnownMode(state.mode) ? state.mode
                       : state.enabled         ? QStringLiteral("manual")
                                               : QStringLiteral("none");
  set(kProxySchema, QStringLiteral("mode"), stringLiteral(mode));
}
