#include "Platform/desktop/StatusNotifierTray.h"

#include "Platform/desktop/DBusMenuExporter.h"
#include "Platform/desktop/StatusNotifierItem.h"
#include "Platform/desktop/TrayDBusTypes.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcTray, "tivolan.platform.tray")

constexpr auto notificationsService = "org.freedesktop.Notifications";
constexpr auto watcherPath = "/StatusNotifierWatcher";
constexpr auto propertiesInterface = "org.freedesktop.DBus.Properties";
// The watcher lives in the desktop's shell; one that does not answer within this is taken as no
// tray, so a stuck shell delays the start by no more than this.
constexpr int watcherTimeoutMs = 1000;

}  // namespace

StatusNotifierTray::StatusNotifierTray(std::function<QDBusConnection()> connectBus, QString iconPath)
    : m_connectBus(std::move(connectBus)), m_iconPath(std::move(iconPath)) {
  registerTrayDBusTypes();
}

StatusNotifierTray::~StatusNotifierTray() {
  if (m_serviceName.isEmpty()) return;
  // Gone from the bus, the icon leaves the tray at once rather than when the connection closes.
  m_bus->unregisterService(m_serviceName);
  m_bus->unregisterObject(QString::fromLatin1(itemPath));
  m_bus->unregisterObject(QString::fromLatin1(menuPath));
}

QDBusConnection StatusNotifierTray::bus() const {
  if (!m_bus) m_bus = std::make_unique<QDBusConnection>(m_connectBus());
  return *m_bus;
}

bool StatusNotifierTray::isAvailable() const {
  const QDBusConnection connection = bus();
  const QString watcher = QString::fromLatin1(watcherService);
  if (!connection.isConnected() || !connection.interface() || !connection.interface()->isServiceRegistered(watcher))
    return false;
  auto message = QDBusMessage::createMethodCall(watcher, QString::fromLatin1(watcherPath),
                                                QString::fromLatin1(propertiesInterface), QStringLiteral("Get"));
  message << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
  // A watcher with no host registered is a tray nobody draws.
  const QDBusMessage reply = connection.call(message, QDBus::Block, watcherTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
    qCInfo(lcTray) << "the tray watcher did not say whether a tray shows icons:" << reply.errorMessage();
    return false;
  }
  return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}

void StatusNotifierTray::show(const Texts& texts, Actions actions) {
  if (m_item) return;
  QDBusConnection connection = bus();
  if (!connection.isConnected()) return;
  m_menu = std::make_unique<DBusMenuExporter>(texts, actions);
  m_item = std::make_unique<StatusNotifierItem>(QString::fromLatin1(menuPath), m_iconPath, actions.open);
  m_item->setStatusText(texts.status);
  const auto exported = QDBusConnection::ExportScriptableContents;
  if (!connection.registerObject(QString::fromLatin1(menuPath), m_menu.get(), exported) ||
      !connection.registerObject(QString::fromLatin1(itemPath), m_item.get(), exported)) {
    qCWarning(lcTray) << "tray icon not shown: its objects could not be put on the bus";
    connection.unregisterObject(QString::fromLatin1(menuPath));
    m_item.reset();
    m_menu.reset();
    return;
  }
  // One name per icon, as hosts expect: the process id and a count.
  static int shownIcons = 0;
  m_serviceName =
      QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++shownIcons);
  if (!connection.registerService(m_serviceName))
    qCWarning(lcTray) << "tray icon's name not taken on the bus:" << connection.lastError().message();

  // A desktop shell that restarts forgets its icons: each new watcher is told again.
  m_watcherAppears = std::make_unique<QDBusServiceWatcher>(QString::fromLatin1(watcherService), connection,
                                                           QDBusServiceWatcher::WatchForRegistration);
  connect(m_watcherAppears.get(), &QDBusServiceWatcher::serviceRegistered, this,
          &StatusNotifierTray::registerWithWatcher);
  registerWithWatcher();
}

void StatusNotifierTray::registerWithWatcher() {
  auto message =
      QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                                     QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
  message << m_serviceName;
  auto* pending = new QDBusPendingCallWatcher(bus().asyncCall(message), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    if (call->isError()) qCWarning(lcTray) << "the tray did not take the icon:" << call->error().message();
  });
}

void StatusNotifierTray::update(const Texts& texts) {
  if (!m_item) return;
  m_menu->setTexts(texts);
  m_item->setStatusText(texts.status);
}

bool StatusNotifierTray::notify(const QString& title, const QString& body) {
  auto connection = bus();
  if (!connection.isConnected() || !connection.interface() ||
      !connection.interface()->isServiceRegistered(QString::fromLatin1(notificationsService))) {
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
  return connection.send(message);
}
