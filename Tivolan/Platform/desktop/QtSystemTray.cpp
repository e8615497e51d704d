/*
 * Puts a QSystemTrayIcon with a small menu on the desktop and sends notifications over the session
 * bus. The first show() stores the callbacks and builds menu and icon; from then on update()
 * rewrites their texts, and before that it does nothing. Menu entries and clicks on the icon both
 * end in the stored callbacks. notify() uses none of this state, so it does not depend on show()
 * having run.
 */
#include "Platform/desktop/QtSystemTray.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

Q_LOGGING_CATEGORY(lcTray, "tivolan.platform.tray")

constexpr auto notificationsService = "org.freedesktop.Notifications";

QIcon appIcon() { return QIcon(QStringLiteral(":/images/logo_about.svg")); }

}  // namespace

QtSystemTray::QtSystemTray() = default;
// Defined here because the header only forward-declares QMenu and QSystemTrayIcon, and unique_ptr
// needs the full types to delete them. m_icon is declared after m_menu, so the icon is destroyed
// first, while the menu it points to still exists.
QtSystemTray::~QtSystemTray() = default;

bool QtSystemTray::isAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtSystemTray::show(const Texts& texts, Actions actions) {
  // A second call changes neither texts nor callbacks; new texts go through update().
  if (m_icon) return;
  m_actions = std::move(actions);
  m_menu = std::make_unique<QMenu>();
  m_status = m_menu->addAction(texts.status);
  // Disabled, so the state reads as a label and cannot be chosen.
  m_status->setEnabled(false);
  m_menu->addSeparator();
  m_open = m_menu->addAction(texts.open);
  m_quit = m_menu->addAction(texts.quit);
  // With the menu as context, these connections end when the menu is destroyed.
  QObject::connect(m_open, &QAction::triggered, m_menu.get(), [this] { m_actions.open(); });
  QObject::connect(m_quit, &QAction::triggered, m_menu.get(), [this] { m_actions.quit(); });

  m_icon = std::make_unique<QSystemTrayIcon>(appIcon());
  // The icon does not take ownership of the menu, so m_menu has to outlive it.
  m_icon->setContextMenu(m_menu.get());
  QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_menu.get(),
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     // A plain click opens the window; the menu is on the other button.
                     if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) m_actions.open();
                   });
  // m_icon is set by now, so this passes the guard in update() and gives the icon its first tool
  // tip.
  update(texts);
  m_icon->show();
}

void QtSystemTray::update(const Texts& texts) {
  if (!m_icon) return;
  m_status->setText(texts.status);
  m_open->setText(texts.open);
  m_quit->setText(texts.quit);
  m_icon->setToolTip(QGuiApplication::applicationDisplayName() + QStringLiteral(" · ") + texts.status);
}

// A true result means the message was queued for sending, not that anything was displayed.
bool QtSystemTray::notify(const QString& title, const QString& body) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() ||
      !bus.interface()->isServiceRegistered(QString::fromLatin1(notificationsService))) {
    qCWarning(lcTray) << "no desktop notification service; not shown:" << title;
    return false;
  }
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(notificationsService),
                                                QStringLiteral("/org/freedesktop/Notifications"),
                                                QString::fromLatin1(notificationsService), QStringLiteral("Notify"));
  // app name, replaced id, icon, summary, body, actions, hints, time-out (-1: the server's default)
  message << QGuiApplication::applicationDisplayName() << 0u << QStringLiteral("tivolan") << title << body
          << QStringList() << QVariantMap() << -1;
  // Nothing waits for the answer: the id it returns is of no use to us.
  return bus.send(message);
}
