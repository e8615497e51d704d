#include "App/SingleInstanceChannel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "tivolan.app.instance")

constexpr QByteArrayView magic = "tivolan-open/1\n";
constexpr int handOverLimitMs = 3000;

}  // namespace

QString SingleInstanceChannel::defaultDirectory() {
  // Qt checks (and fixes) that the runtime directory is private to the user.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstanceChannel::SingleInstanceChannel(QString directory, QObject* parent)
    : QObject(parent), m_directory(std::move(directory)), m_lock(m_directory + QStringLiteral("/tivolan.lock")) {
  // A lock whose process is gone is taken over at once.
  m_lock.setStaleLockTime(0);
}

SingleInstanceChannel::~SingleInstanceChannel() = default;

QString SingleInstanceChannel::socketPath() const { return m_directory + QStringLiteral("/tivolan.sock"); }

SingleInstanceChannel::Role SingleInstanceChannel::claimOrHandOver(const QList<QUrl>& urls) {
  if (m_directory.isEmpty() || !QDir().mkpath(m_directory)) {
    qCWarning(lcInstance) << "no runtime directory; running without the single-instance channel";
    return Role::failed;
  }
  if (m_lock.tryLock(0)) return listen() ? Role::primary : Role::failed;
  if (m_lock.error() != QLockFile::LockFailedError) {
    qCWarning(lcInstance) << "cannot create the instance lock in" << m_directory;
    return Role::failed;
  }
  return handOver(urls) ? Role::handedOver : Role::failed;
}

bool SingleInstanceChannel::listen() {
  // Holding the lock, any socket file left is from a process that is gone.
  QLocalServer::removeServer(socketPath());
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(socketPath())) {
    qCWarning(lcInstance) << "cannot listen on the instance socket:" << m_server->errorString();
    m_server.reset();
    return false;
  }
  connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstanceChannel::accept);
  return true;
}

bool SingleInstanceChannel::handOver(const QList<QUrl>& urls) {
  // The running instance may hold the lock before it listens: retry the connect for a moment.
  QElapsedTimer elapsed;
  elapsed.start();
  QLocalSocket socket;
  for (;;) {
    socket.connectToServer(socketPath(), QIODevice::WriteOnly);
    if (socket.waitForConnected(500)) break;
    if (elapsed.elapsed() > handOverLimitMs) {
      qCWarning(lcInstance) << "the running instance does not answer:" << socket.errorString();
      return false;
    }
    QThread::msleep(50);
  }
  socket.write(encode(urls));
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState && !socket.waitForDisconnected(handOverLimitMs)) {
    qCWarning(lcInstance) << "handing over to the running instance failed:" << socket.errorString();
    return false;
  }
  return true;
}

void SingleInstanceChannel::accept() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    if (!peerIsSameUser(*socket)) {
      qCWarning(lcInstance) << "refused an instance message from another user";
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
      buffer->append(socket->readAll());
      if (buffer->size() > maxMessageBytes) {
        qCWarning(lcInstance) << "dropped an oversized instance message";
        buffer->clear();
        socket->abort();
      }
    });
    QPointer<SingleInstanceChannel> self(this);
    connect(socket, &QLocalSocket::disconnected, socket, [self, socket, buffer] {
      buffer->append(socket->readAll());
      socket->deleteLater();
      if (!self || buffer->isEmpty() || buffer->size() > maxMessageBytes) return;
      emit self->activated(decode(*buffer));
    });
    // A peer that neither finishes nor goes away is dropped.
    QTimer::singleShot(readLimitMs, socket, [socket] { socket->abort(); });
  }
}

QByteArray SingleInstanceChannel::encode(const QList<QUrl>& urls) {
  QByteArray message(magic.data(), magic.size());
  for (const QUrl& url : urls) {
    message += url.toEncoded();
    message += '\n';
  }
  return message;
}

QList<QUrl> SingleInstanceChannel::decode(const QByteArray& message) {
  QList<QUrl> urls;
  if (!message.startsWith(magic)) return urls;
  const auto lines = message.mid(magic.size()).split('\n');
  for (const QByteArray& line : lines) {
    if (line.isEmpty()) continue;
    const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) urls.append(url);
  }
  return urls;
}

bool SingleInstanceChannel::peerIsSameUser(const QLocalSocket& socket) {
  const int fd = static_cast<int>(socket.socketDescriptor());
  if (fd < 0) return false;
#if defined(Q_OS_LINUX)
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == geteuid();
#else
  uid_t uid = 0;
  gid_t gid = 0;
  if (getpeereid(fd, &uid, &gid) != 0) return false;
  return uid == geteuid();
#endif
}
