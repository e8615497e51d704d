#pragma once

#include "Platform/SystemTray.h"

#include <QList>
#include <QPair>

#include <optional>

// A tray that records what the app showed; `available` says whether the desktop has a tray, and
// the actions it was given can be run as a click on its menu would.
class FakeSystemTray final : public SystemTray {
 public:
  bool isAvailable() const override { return available; }
  void show(const Texts& texts, Actions actions) override {
    shown = texts;
    m_actions = std::move(actions);
  }
  void update(const Texts& texts) override { shown = texts; }
  bool notify(const QString& title, const QString& body) override {
    notifications.append({title, body});
    return notificationsShown;
  }

  void clickOpen() { m_actions.open(); }
  void clickQuit() { m_actions.quit(); }

  bool available = true;
  bool notificationsShown = true;
  std::optional<Texts> shown;  // set once the icon is in the tray
  QList<QPair<QString, QString>> notifications;

 private:
  Actions m_actions;
};
