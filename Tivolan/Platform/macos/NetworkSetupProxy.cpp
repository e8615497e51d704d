/*
 * Builds networksetup command lines and turns their text output into service names and proxy
 * states. Reading goes from the command through a static parser, which can be used without running
 * anything. Changes return whatever text the tool printed, so an empty string means it had nothing
 * to report. No proxy state is held between calls: each call asks or tells the system anew.
 */
#include "Platform/macos/NetworkSetupProxy.h"

#include "Platform/CommandRunner.h"

namespace {

QString trimSpacesAndTabs(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

// Takes the line by value because remove() edits it in place: "Port: 1080" becomes " 1080", then
// "1080".
QString valueAfter(QString line, const QString& label) { return trimSpacesAndTabs(line.remove(label)); }

}  // namespace

QString NetworkSetupProxy::networksetup(const QStringList& arguments) {
  return m_runner.run(QStringLiteral("networksetup"), arguments);
}

QStringList NetworkSetupProxy::parseServiceList(const QString& output) {
  QStringList services;
  const QStringList lines = output.split(QLatin1Char('\n'));
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString line = trimSpacesAndTabs(lines[i]);
    // The legend is also matched by its text, so it is dropped even when it is not on the first
    // line.
    if (line.isEmpty() || line.startsWith(QLatin1Char('*')) ||
        line.toLower().contains(QLatin1String("denotes that a network service is disabled"))) {
      continue;
    }
    services << line;
  }
  return services;
}

ProxyServiceState NetworkSetupProxy::parseSocksProxy(const QString& service, const QString& output) {
  // A label that never comes (an error in its place) leaves its key unread.
  ProxyServiceState state{.service = service, .unread = allProxyKeys};
  for (const QString& raw : output.split(QLatin1Char('\n'))) {
    const QString line = trimSpacesAndTabs(raw);
    // The label must begin the line: "Authenticated Proxy Enabled: 0" also contains "Enabled:" but
    // says nothing about the switch.
    if (line.startsWith(QLatin1String("Enabled:"))) {
      state.enabled = line.toLower().contains(QLatin1String("yes"));
      // Clearing the bit marks the key as read, whatever its value; an empty server is thus told
      // apart from a server line that never came.
      state.unread &= ~ProxyKeys(ProxyKey::proxySwitch);
    } else if (line.startsWith(QLatin1String("Server:"))) {
      state.server = valueAfter(line, QStringLiteral("Server:"));
      state.unread &= ~ProxyKeys(ProxyKey::server);
    } else if (line.startsWith(QLatin1String("Port:"))) {
      state.port = valueAfter(line, QStringLiteral("Port:"));
      state.unread &= ~ProxyKeys(ProxyKey::port);
    }
  }
  return state;
}

QStringList NetworkSetupProxy::listServices() {
  return parseServiceList(networksetup({QStringLiteral("-listallnetworkservices")}));
}

ProxyServiceState NetworkSetupProxy::read(const QString& service) {
  return parseSocksProxy(service, networksetup({QStringLiteral("-getsocksfirewallproxy"), service}));
}

QString NetworkSetupProxy::pointAt(const QString& service, const QString& host, int port) {
  // The address goes in before the switch is turned on, so the service is not switched on with an
  // older address. The second command runs even when the first one printed something.
  const QString first =
      networksetup({QStringLiteral("-setsocksfirewallproxy"), service, host, QString::number(port)}).trimmed();
  const QString second =
      networksetup({QStringLiteral("-setsocksfirewallproxystate"), service, QStringLiteral("on")}).trimmed();
  if (first.isEmpty() && second.isEmpty()) return {};
  return first.isEmpty() ? second : first + QStringLiteral(" / ") + second;
}

QString NetworkSetupProxy::write(const ProxyServiceState& state, ProxyKeys keys) {
  QStringList said;
  // The switch first: once it is off, the address no longer sends anyone to us.
  if (keys.testFlag(ProxyKey::proxySwitch)) {
    said << networksetup({QStringLiteral("-setsocksfirewallproxystate"), state.service,
                          state.enabled ? QStringLiteral("on") : QStringLiteral("off")})
                .trimmed();
  }
  // Server and port are one command.
  if (keys & (ProxyKey::server | ProxyKey::port)) {
    QStringList setArguments{QStringLiteral("-setsocksfirewallproxy"), state.service, state.server};
    // A port the tool reported in another form is left out, as an empty one is.
    if (isValidPortText(state.port)) setArguments << state.port;
    said << networksetup(setArguments).trimmed();
  }
  // Quiet commands leave empty strings; without this, one message and one silence would be joined
  // with a stray separator.
  said.removeAll(QString());
  return said.join(QStringLiteral(" / "));
}
