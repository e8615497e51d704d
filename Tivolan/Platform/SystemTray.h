#pragma once

#include <QString>

#include <functional>

// The app's presence on the desktop while its window is closed: an icon in the desktop's tray with
// the connection state and a small menu, or, where the desktop has no tray, a desktop notification.
class SystemTray {
 public:
  struct Texts {
    QString status;  // the connection state, shown on the icon and atop its menu
    QString open;    // the menu item that shows the window
    QString quit;    // the menu item that quits the app
  };
  struct Actions {
    std::function<void()> open;
    std::function<void()> quit;
  };

  virtual ~SystemTray() = default;

  // Whether the desktop shows tray icons at all.
  virtual bool isAvailable() const = 0;
  // Puts the icon in the tray (once); the actions run on the main thread.
  virtual void show(const Texts& texts, Actions actions) = 0;
  virtual void update(const Texts& texts) = 0;
  // A desktop notification; false when the desktop has nowhere to show one.
  virtual bool notify(const QString& title, const QString& body) = 0;
};
