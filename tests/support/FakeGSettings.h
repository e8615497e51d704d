#pragma once

// gsettings over org.gnome.system.proxy kept in memory, answering through a FakeCommandRunner as the
// real tool does ("get" prints a key's value, "set" stores it and prints nothing), with the faults a
// desktop's settings tool has:
//  - storing nothing (from the start, or after some sets): "set" exits 0, stores nothing and only warns, as gsettings
//  does when it cannot
//    reach dconf (the session bus gone at logout, a wedged dconf service, a full home);
//  - hanging on one key: a run of "get KEY" or "set KEY" ends as the runner's time limit ends it,
//    having stored nothing;
//  - a kill between keys: after a number of sets the app is gone, and no later run of it answers or
//    stores anything.
#include "Platform/fake/FakeCommandRunner.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>

class FakeGSettings {
 public:
  static constexpr auto proxyMode = "org.gnome.system.proxy mode";
  static constexpr auto socksHost = "org.gnome.system.proxy.socks host";
  static constexpr auto socksPort = "org.gnome.system.proxy.socks port";

  explicit FakeGSettings(FakeCommandRunner& runner) {
    m_values = {{proxyMode, "'none'"},
                {socksHost, "'user.socks'"},
                {socksPort, "1085"},
                {"org.gnome.system.proxy.http host", "''"},
                {"org.gnome.system.proxy.https host", "''"}};
    runner.fallback([this](const QString& program, const QStringList& arguments) {
      return program == QLatin1String("gsettings") ? run(arguments) : QString();
    });
  }

  QString run(const QStringList& arguments) {
    std::lock_guard guard(m_lock);
    if (arguments.size() < 3) return QStringLiteral("usage");
    const QString key = arguments[1] + QLatin1Char(' ') + arguments[2];
    if (m_gone) return QStringLiteral("shell error: the app is gone");
    if (m_hangOn.contains(arguments[0] + QLatin1Char(' ') + key)) return QStringLiteral("shell error: timed out");
    if (arguments[0] == u"get") return m_values[key] + QLatin1Char('\n');
    if (arguments[0] != u"set" || arguments.size() != 4) return QStringLiteral("usage");
    if (m_storesNothing || (m_storesLeft && *m_storesLeft == 0)) {
      if (m_quietly) return {};
      return QStringLiteral(
          "\n(process:4242): dconf-WARNING **: 12:00:00.000: failed to commit changes to dconf: "
          "Could not connect: No such file or directory\n");
    }
    m_values[key] = arguments[3];
    if (m_storesLeft) --*m_storesLeft;
    if (m_setsLeft && --*m_setsLeft == 0) m_gone = true;
    return {};
  }

  std::map<QString, QString> values() const {
    std::lock_guard guard(m_lock);
    return m_values;
  }
  QString value(const QString& key) const {
    std::lock_guard guard(m_lock);
    return m_values.at(key);
  }
  void put(const QString& key, const QString& value) {
    std::lock_guard guard(m_lock);
    m_values[key] = value;
  }

  // `quietly`: not even a warning, only the settings read back tell.
  void storeNothing(bool on, bool quietly = false) {
    std::lock_guard guard(m_lock);
    m_storesNothing = on;
    m_quietly = quietly;
  }
  // The next `sets` sets store; every one after them stores nothing.
  void storeNothingAfter(int sets) {
    std::lock_guard guard(m_lock);
    m_storesLeft = sets;
  }
  // "get KEY" or "set KEY", KEY as "schema key".
  void hangOn(const QString& run) {
    std::lock_guard guard(m_lock);
    m_hangOn.insert(run);
  }
  // The app is killed right after its `sets`-th set from now.
  void killAfterSets(int sets) {
    std::lock_guard guard(m_lock);
    m_setsLeft = sets;
  }
  // A healthy tool again, for the next run of the app.
  void heal() {
    std::lock_guard guard(m_lock);
    m_storesNothing = false;
    m_quietly = false;
    m_storesLeft.reset();
    m_hangOn.clear();
    m_setsLeft.reset();
    m_gone = false;
  }

 private:
  mutable std::mutex m_lock;
  std::map<QString, QString> m_values;
  bool m_storesNothing = false;
  bool m_quietly = false;
  std::optional<int> m_storesLeft;
  QSet<QString> m_hangOn;
  std::optional<int> m_setsLeft;
  bool m_gone = false;
};
