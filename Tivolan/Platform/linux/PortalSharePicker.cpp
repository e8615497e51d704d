#include "Platform/linux/PortalSharePicker.h"

#include "Platform/DesktopUrlOpening.h"

#include <qcoro/qcorodbuspendingcall.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QLoggingCategory>
#include <QUrl>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcSharePicker, "tivolan.platform.sharePicker")

constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
}  // namespace

QCoro::Task<bool> PortalSharePicker::present(QString filePath) {
  if (!QFile::exists(filePath)) co_return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bool portal = false;
  if (bus.isConnected()) {
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"))
        << QString::fromLatin1(kPortalService);
    QDBusPendingCall owner = bus.asyncCall(ask, 2000);
    const QDBusMessage answer = co_await owner;
    portal = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
             answer.arguments().constFirst().toBool();
  }
  if (portal) {
    // The portal takes an open descriptor, so it never has to trust a path we name.
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      QDBusMessage call = QDBusMessage::createMethodCall(
          QString::fromLatin1(kPortalService), QStringLiteral("/org/freedesktop/portal/desktop"),
          QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
      call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd))
           << QVariantMap{{QStringLiteral("ask"), true}};
      ::close(fd);  // the descriptor object holds its own duplicate
      QDBusPendingCall pending = bus.asyncCall(call, 10000);
      const QDBusMessage reply = co_await pending;
      if (reply.type() == QDBusMessage::ReplyMessage) co_return true;
      qCInfo(lcSharePicker) << "portal refused the file:" << reply.errorName();
    }
  }
  // No portal: the program registered for the file's type opens it, where the user can pass it on.
  co_return co_await m_opener.openURL(QUrl::fromLocalFile(filePath));
}
