#pragma once

#include "Platform/desktop/TrayDBusTypes.h"

#include <QDBusObjectPath>
#include <QObject>

#include <functional>
#include <optional>

// The icon itself as the desktop's tray host sees it (org.kde.StatusNotifierItem): the app's name,
// its picture, a tool tip with the connection state and the path of its menu. A plain click opens
// the window; the other buttons and the wheel do nothing, as the menu is drawn by the host.
class StatusNotifierItem final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ category)
  Q_PROPERTY(QString Id READ id)
  Q_PROPERTY(QString Title READ title)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(int WindowId READ windowId)
  Q_PROPERTY(QString IconName READ emptyName)
  Q_PROPERTY(TrayIconPixmaps IconPixmap READ iconPixmap)
  Q_PROPERTY(QString OverlayIconName READ emptyName)
  Q_PROPERTY(TrayIconPixmaps OverlayIconPixmap READ noPixmap)
  Q_PROPERTY(QString AttentionIconName READ emptyName)
  Q_PROPERTY(TrayIconPixmaps AttentionIconPixmap READ noPixmap)
  Q_PROPERTY(QString AttentionMovieName READ emptyName)
  Q_PROPERTY(TrayToolTip ToolTip READ toolTip)
  Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
  Q_PROPERTY(QDBusObjectPath Menu READ menu)

 public:
  StatusNotifierItem(QString menuPath, QString iconPath, std::function<void()> open, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(StatusNotifierItem)

  void setStatusText(const QString& status);

  QString category() const { return QStringLiteral("ApplicationStatus"); }
  QString id() const;
  QString title() const;
  QString status() const { return QStringLiteral("Active"); }
  int windowId() const { return 0; }
  // The picture travels as pixels: a theme name would need the app installed into the icon theme.
  QString emptyName() const { return {}; }
  TrayIconPixmaps iconPixmap() const;
  TrayIconPixmaps noPixmap() const { return {}; }
  TrayToolTip toolTip() const;
  bool itemIsMenu() const { return false; }
  QDBusObjectPath menu() const { return QDBusObjectPath(m_menuPath); }

  Q_SCRIPTABLE void Activate(int x, int y);
  Q_SCRIPTABLE void SecondaryActivate(int x, int y);
  Q_SCRIPTABLE void ContextMenu(int x, int y);
  Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);

 signals:
  Q_SCRIPTABLE void NewTitle();
  Q_SCRIPTABLE void NewIcon();
  Q_SCRIPTABLE void NewAttentionIcon();
  Q_SCRIPTABLE void NewOverlayIcon();
  Q_SCRIPTABLE void NewToolTip();
  Q_SCRIPTABLE void NewStatus(const QString& status);

 private:
  QString m_menuPath;
  QString m_iconPath;
  std::function<void()> m_open;
  QString m_statusText;
  // Drawn on the first read: only a host showing the icon asks for it.
  mutable std::optional<TrayIconPixmaps> m_icon;
};
