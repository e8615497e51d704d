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
  // Standard output only: a warning on standard error must not spoil a value that was read.
  return m_runner.run(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key},
                      CommandRunner::Output::standardOutputOnly);
}

QString GnomeSystemProxy::set(const QString& schema, const QString& key, const QString& value) {
  // Both outputs: gsettings that cannot reach dconf exits 0, stores nothing and only warns on
  // standard error.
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
  if (const auto mode = parseStringValue(get(kProxySchema, QStringLiteral("mode")))) {
    state.mode = *mode;
  } else {
    state.unread |= ProxyKey::proxySwitch;
  }
  state.enabled = state.mode == QLatin1String("manual");
  if (const auto host = parseStringValue(get(kSocksSchema, QStringLiteral("host")))) {
    state.server = *host;
  } else {
    state.unread |= ProxyKey::server;
  }
  const QString port = get(kSocksSchema, QStringLiteral("port")).trimmed();
  if (isValidPortText(port)) {
    state.port = port;
  } else {
    state.unread |= ProxyKey::port;
  }
  return state;
}

QString GnomeSystemProxy::pointAt(const QString& /*service*/, const QString& host, int port) {
  QStringList failures;
  for (const QString& out : {set(kSocksSchema, QStringLiteral("host"), stringLiteral(host)),
                             set(kSocksSchema, QStringLiteral("port"), QString::number(port))}) {
    if (!out.isEmpty()) failures << out;
  }
  // The mode last, and only towards a complete address: "manual" with a host or port that did not
  // take would send every application to an address that is not ours.
  if (failures.isEmpty()) {
    const QString out = set(kProxySchema, QStringLiteral("mode"), stringLiteral(QStringLiteral("manual")));
    if (!out.isEmpty()) failures << out;
  }
  return failures.join(QStringLiteral(" / "));
}

ProxyServiceState GnomeSystemProxy::stored(const ProxyServiceState& state) const {
  ProxyServiceState result = state;
  result.unread = {};
  result.mode = isKnownMode(state.mode) ? state.mode
                : state.enabled         ? QStringLiteral("manual")
                                        : QStringLiteral("none");
  result.enabled = result.mode == QLatin1String("manual");
  if (!isValidPortText(state.port)) result.port = QStringLiteral("0");
  return result;
}

QString GnomeSystemProxy::write(const ProxyServiceState& state, ProxyKeys keys) {
  const ProxyServiceState target = stored(state);
  QStringList said;
  auto note = [&said](const QString& out) {
    if (!out.isEmpty()) said << out;
  };
  // The mode first: once it is back, whatever the address keys say no longer sends anyone to us.
  if (keys.testFlag(ProxyKey::proxySwitch)) note(set(kProxySchema, QStringLiteral("mode"), stringLiteral(target.mode)));
  if (keys.testFlag(ProxyKey::server)) note(set(kSocksSchema, QStringLiteral("host"), stringLiteral(target.server)));
  if (keys.testFlag(ProxyKey::port)) note(set(kSocksSchema, QStringLiteral("port"), target.port));
  return said.join(QStringLiteral(" / "));
}
