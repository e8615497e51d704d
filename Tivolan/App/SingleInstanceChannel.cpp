#include "App/SingleInstanceChannel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "tivolan.app.instance")

constexpr QByteArrayView magic = "tivolan-open/1\n";

}  // namespace

QString SingleInstanceChannel::defaultDirectory() {
  // Qt checks (and fixes) that the runtime directory is private to the user.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstanceChannel::SingleInstanceChannel(QString directory, QObject* parent)
    : QObject(parent), m_directory(std::move(directory)), m_lock(m_directory + QStringLiteral("/tivolan.lock")) {
  m_listenCheck.setInterval(listenCheckInterval);
  connect(&m_listenCheck, &QTimer::timeout, this, &SingleInstanceChannel::keepListening);
  m_handOverDeadline.setSingleShot(true);
  connect(&m_handOverDeadline, &QTimer::timeout, this, [this] { finishHandOver(false); });
}

SingleInstanceChannel::~SingleInstanceChannel() = default;

QString SingleInstanceChannel::socketPath() const { return m_directory + QStringLiteral("/tivolan.sock"); }

bool SingleInstanceChannel::isListening() const { return m_server && m_server->isListening(); }

SingleInstanceChannel::Role SingleInstanceChannel::claim() {
  if (m_directory.isEmpty() || !QDir().mkpath(m_directory)) {
    m_failure = m_directory.isEmpty() ? QStringLiteral("no runtime directory")
                                      : QStringLiteral("cannot create the runtime directory ") + m_directory;
    return Role::failed;
  }
  switch (m_lock.tryLock()) {
    case InstanceLock::Result::heldByAnother: return Role::secondary;
    case InstanceLock::Result::failed:
      m_failure =
          QStringLiteral("cannot take the instance lock ") + m_lock.path() + QStringLiteral(": ") + m_lock.error();
      return Role::failed;
    case InstanceLock::Result::acquired: break;
  }
  // Without a socket a later launch could not reach us: keep trying while we run.
  listen();
  m_listenCheck.start();
  return Role::primary;
}

bool SingleInstanceChannel::listen() {
  // Holding the lock, any socket file left is ours or from a process that is gone.
  QLocalServer::removeServer(socketPath());
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(socketPath())) {
    if (!m_listenFailing) {
      qCWarning(lcInstance) << "cannot listen on the instance socket:" << m_server->errorString()
                            << "- trying again every" << listenCheckInterval.count() << "ms";
    }
    m_listenFailing = true;
    m_server.reset();
    return false;
  }
  if (m_listenFailing) qCInfo(lcInstance) << "listening on the instance socket again";
  m_listenFailing = false;
  connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstanceChannel::accept);
  return true;
}

void SingleInstanceChannel::keepListening() {
  keepLock();
  if (isListening()) return;
  // QLocalServer closes itself for good when an accept fails (out of descriptors) and says so only
  // through its error string.
  if (m_server) qCWarning(lcInstance) << "the instance socket closed:" << m_server->errorString();
  listen();
}

void SingleInstanceChannel::keepLock() {
  if (m_lock.stillNamed()) return;
  const auto result = m_lock.retake();
  if (result == InstanceLock::Result::acquired) {
    qCWarning(lcInstance) << "the instance lock file was removed or replaced; took the lock again on" << m_lock.path();
    m_lockLost = false;
    return;
  }
  // Said once; the check goes on, so a file that comes back usable is taken when it does.
  if (!m_lockLost) {
    qCWarning(lcInstance).noquote() << "the instance lock file" << m_lock.path()
                                    << "was removed or replaced and cannot be taken again:"
                                    << (result == InstanceLock::Result::heldByAnother
                                            ? QStringLiteral("another process holds it")
                                            : m_lock.error());
  }
  m_lockLost = true;
}

void SingleInstanceChannel::handOver(const QList<QUrl>& urls) {
  m_message = encode(urls);
  m_handingOver = true;
  m_handOverDeadline.start(handOverLimit);
  tryHandOver();
}

void SingleInstanceChannel::tryHandOver() {
  if (!m_handingOver) return;
  auto* socket = new QLocalSocket(this);
  auto written = std::make_shared<qint64>(0);
  auto connected = std::make_shared<bool>(false);
  connect(socket, &QLocalSocket::connected, this, [this, socket, connected] {
    *connected = true;
    socket->write(m_message);
    socket->disconnectFromServer();
  });
  connect(socket, &QLocalSocket::bytesWritten, socket, [written](qint64 bytes) { *written += bytes; });
  connect(socket, &QLocalSocket::disconnected, this, [this, socket, written] {
    socket->deleteLater();
    finishHandOver(*written == m_message.size());
  });
  connect(socket, &QLocalSocket::errorOccurred, this, [this, socket, connected](QLocalSocket::LocalSocketError) {
    if (*connected) return;  // the end comes with disconnected
    socket->deleteLater();
    QTimer::singleShot(handOverRetryInterval, this, &SingleInstanceChannel::tryHandOver);
  });
  socket->connectToServer(socketPath(), QIODevice::WriteOnly);
}

void SingleInstanceChannel::finishHandOver(bool delivered) {
  if (!m_handingOver) return;
  m_handingOver = false;
  m_handOverDeadline.stop();
  // A socket still connecting when time is up is dropped with its attempt.
  for (auto* socket : findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly)) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
  QMetaObject::invokeMethod(
      this, [this, delivered] { emit handOverFinished(delivered); }, Qt::QueuedConnection);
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
