#include "API/APIClient.h"

#include "API/APIError.h"
#include "API/AppVersion.h"
#include "API/NetworkError.h"
#include "API/PreparedRequest.h"
#include "API/RequestSigner.h"

#include <qcoro/qcorofuture.h>
#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcApi, "tivolan.api")

// How much Qt may hold for a reply before we take it: with a bounded read buffer the network
// thread stops reading until we do, so an oversized body never piles up unread.
constexpr qint64 readChunkBytes = 256 * 1024;

// What a call has taken of its reply so far, and why it was ended early, if it was.
struct Transfer {
  QByteArray body;
  bool tooLarge = false;
  bool overdue = false;
};

struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// Error numbers that QNetworkReply derives from an HTTP status (4xx/5xx); every other error
// means the transfer itself failed.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
  return error == QNetworkReply::NoError ||
         (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         error == QNetworkReply::ProtocolInvalidOperationError ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// "EEE, dd MMM yyyy HH:mm:ss zzz" in English with a GMT/UTC zone, as seconds since the epoch.
std::optional<std::int64_t> parseHttpDate(const QByteArray& text) {
  static constexpr std::array<const char*, 7> weekdays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QList<QByteArray> parts = text.split(' ');
  if (parts.size() != 6) return std::nullopt;
  const QByteArray& weekday = parts[0];
  if (weekday.size() != 4 || !weekday.endsWith(',') ||
      std::none_of(weekdays.begin(), weekdays.end(), [&](const char* w) { return weekday.chopped(1) == w; }))
    return std::nullopt;
  const auto number = [](const QByteArray& digits, qsizetype length) -> std::optional<int> {
    if (digits.size() != length || !std::all_of(digits.begin(), digits.end(), isDigit)) return std::nullopt;
    int value = 0;
    std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    return value;
  };
  const auto month = std::find_if(months.begin(), months.end(), [&](const char* m) { return parts[2] == m; });
  const QList<QByteArray> clock = parts[4].split(':');
  const auto day = number(parts[1], 2);
  const auto year = number(parts[3], 4);
  if (month == months.end() || !day || !year || clock.size() != 3) return std::nullopt;
  const auto hour = number(clock[0], 2);
  const auto minute = number(clock[1], 2);
  const auto second = number(clock[2], 2);
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  if (parts[5] != "GMT" && parts[5] != "UTC") return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year),
                                         std::chrono::month(static_cast<unsigned>(month - months.begin() + 1)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok()) return std::nullopt;
  const auto days = std::chrono::sys_days(date).time_since_epoch().count();
  return static_cast<std::int64_t>(days) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

}  // namespace

APIClient::APIClient(AppConfig config, QNetworkAccessManager& session, std::chrono::milliseconds transferTimeout,
                     std::chrono::milliseconds totalTimeout)
    : m_config(std::move(config)),
      m_session(session),
      m_transferTimeout(transferTimeout),
      m_totalTimeout(totalTimeout) {}

QNetworkAccessManager& APIClient::laneFor(const QString& path) const {
  // Qt opens at most six connections per host and queues the rest; one queue per endpoint keeps
  // slow replies of one kind from starving sign-in, profile and node calls.
  const QString name = QStringLiteral("api-lane:") + path.section(u'?', 0, 0);
  if (auto* lane = m_session.findChild<QNetworkAccessManager*>(name, Qt::FindDirectChildrenOnly)) return *lane;
  auto* lane = new QNetworkAccessManager(&m_session);
  lane->setObjectName(name);
  lane->setProxy(m_session.proxy());
  lane->setRedirectPolicy(m_session.redirectPolicy());
  return *lane;
}

QNetworkAccessManager& APIClient::sharedSession() {
  static QNetworkAccessManager* const session = new QNetworkAccessManager(QCoreApplication::instance());
  return *session;
}

QString APIClient::buildNumber() const { return AppVersion::numeric(m_config.bundle.stringValue("CFBundleVersion")); }

QUrl APIClient::makeURL(const QString& baseURL, const QString& path) {
  if (baseURL.isEmpty()) throw APIError::invalidConfiguration("API base URL is not configured");
  const QUrl url(baseURL + path, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
    throw APIError::invalidURL("API base URL and path do not form a valid URL");
  const QString scheme = url.scheme().toLower();
  // A bearer token or password must never travel in the clear; plain HTTP is only for loopback.
  if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopbackHost(url.host())))
    throw APIError::invalidConfiguration("API base URL must use HTTPS");
  return url;
}

std::optional<std::int64_t> APIClient::retryAfterSeconds(const std::optional<QByteArray>& header,
                                                         std::chrono::system_clock::time_point now) {
  if (!header) return std::nullopt;
  const QByteArray text = header->trimmed();
  if (text.isEmpty()) return std::nullopt;

  // A decimal integer (optional sign, digits only, 64-bit) counts only when positive; zero,
  // negative and out-of-range numbers fall through to the date form, which refuses them.
  const bool signedText = text.front() == '+' || text.front() == '-';
  const QByteArray digits = signedText ? text.mid(1) : text;
  if (!digits.isEmpty() && std::all_of(digits.begin(), digits.end(), isDigit)) {
    std::int64_t seconds = 0;
    const auto parsed = std::from_chars(digits.constData(), digits.constData() + digits.size(), seconds);
    if (parsed.ec == std::errc() && text.front() != '-' && seconds > 0) return seconds;
  }

  const auto date = parseHttpDate(text);
  if (!date) return std::nullopt;
  // Whole seconds, rounded up: a date 0.4 s ahead still asks for one second.
  const auto nowMillis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::int64_t aheadMillis = *date * 1000 - nowMillis;
  if (aheadMillis <= 0) return std::nullopt;
  return (aheadMillis + 999) / 1000;
}

QCoro::Task<QByteArray> APIClient::request(QString method, QString path, std::optional<nlohmann::json> body,
                                           std::optional<QString> token, bool requiresSecurity,
                                           qint64 maxBodyBytes) const {
  std::optional<QString> bodyText;
  if (body) bodyText = QString::fromStdString(body->dump());
  const QUrl url = makeURL(m_config.baseURL(), path);

  PreparedRequest prepared;
  if (requiresSecurity) {
    prepared = RequestSigner(m_config.apiSecret(), buildNumber(), m_transferTimeout)
                   .buildSecureRequest(method, url, bodyText, token);
  } else {
    prepared = PreparedRequest::make(url, method, m_transferTimeout);
    if (bodyText && PreparedRequest::methodCarriesBody(method)) prepared.body = bodyText->toUtf8();
    prepared.setClientHeaders(token, buildNumber());
  }

  // Qt judges a compressed body by how far it inflates once this much has been decoded (by default
  // 10 MiB whatever the call): from the call's own bound on, a bomb fails at once.
  prepared.request.setDecompressedSafetyCheckThreshold(maxBodyBytes);

  QNetworkAccessManager& lane = laneFor(path);
  const std::unique_ptr<QNetworkReply, DeleteLater> reply(
      prepared.body ? lane.sendCustomRequest(prepared.request, prepared.method, *prepared.body)
                    : lane.sendCustomRequest(prepared.request, prepared.method));
  QNetworkReply* const raw = reply.get();
  const auto transfer = std::make_shared<Transfer>();
  // The call waits for the reply to finish, or for its body to fail (below).
  const auto ended = std::make_shared<QPromise<void>>();
  ended->start();
  const auto end = [ended] {
    if (!ended->future().isFinished()) ended->finish();
  };
  // Aborts are queued: ending a reply from inside one of its own signals would resume this task
  // in the middle of Qt's delivery. A reply that has failed already is not aborted: a second
  // error only makes Qt log an "Internal problem".
  const auto stop = [raw] {
    QMetaObject::invokeMethod(
        raw,
        [raw] {
          if (!raw->isFinished() && raw->error() == QNetworkReply::NoError) raw->abort();
        },
        Qt::QueuedConnection);
  };
  const auto take = [raw, transfer, maxBodyBytes, stop] {
    if (transfer->tooLarge || transfer->overdue) return;
    if (transfer->body.size() + raw->bytesAvailable() > maxBodyBytes) {
      transfer->tooLarge = true;
      stop();
      return;
    }
    transfer->body += raw->readAll();
  };
  raw->setReadBufferSize(readChunkBytes);
  QObject::connect(raw, &QNetworkReply::readyRead, raw, take);
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, transfer, maxBodyBytes, stop] {
    const QVariant declared = raw->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() > maxBodyBytes && !transfer->tooLarge) {
      transfer->tooLarge = true;
      stop();
    }
  });
  auto* deadline = new QTimer(raw);
  deadline->setSingleShot(true);
  QObject::connect(deadline, &QTimer::timeout, raw, [transfer, stop] {
    transfer->overdue = true;
    stop();
  });
  deadline->start(m_totalTimeout);
  QObject::connect(raw, &QNetworkReply::finished, raw, end);
  // An error on a success reply is its body's own: one that could not be decompressed (say, a body
  // that inflates past Qt's safety check). Qt may leave such a reply open until its idle time-out,
  // so the call ends at once; deleting the reply stops its transfer.
  QObject::connect(raw, &QNetworkReply::errorOccurred, raw, [raw, end] {
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status <= 299) end();
  });
  auto finished = qCoro(ended->future()).waitForFinished();
  co_await finished;
  deadline->stop();
  if (!transfer->tooLarge && !transfer->overdue && raw->bytesAvailable() > 0) take();

  const QString endpoint = path.section(u'?', 0, 0);
  if (transfer->tooLarge) {
    qCWarning(lcApi).noquote() << method << endpoint << "refused: the reply is larger than" << maxBodyBytes << "bytes";
    throw NetworkError(QNetworkReply::UnknownContentError,
                       QStringLiteral("The reply is larger than %1 bytes").arg(maxBodyBytes));
  }
  if (transfer->overdue) {
    qCWarning(lcApi).noquote() << method << endpoint << "ended: no complete reply within"
                               << m_totalTimeout.count() / 1000.0 << "s";
    throw NetworkError(QNetworkReply::TimeoutError, QStringLiteral("The request took too long"));
  }

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // A failure on a success status is the body's: one Qt could not decompress is filed under a
  // status error's number, and must not pass for a reply. (A cancellation is Qt's idle time-out,
  // told below.)
  const bool successStatus = status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
  if (successStatus && reply->error() != QNetworkReply::NoError &&
      reply->error() != QNetworkReply::OperationCanceledError) {
    qCWarning(lcApi).noquote() << method << endpoint
                               << "ended: the reply body could not be read:" << reply->errorString();
    throw NetworkError(reply->error(), reply->errorString());
  }
  if (!isHttpStatusError(reply->error()) || (!status.isValid() && reply->error() != QNetworkReply::NoError)) {
    // Qt reports its transfer time-out as a cancellation; the client's own aborts are told apart above.
    if (reply->error() == QNetworkReply::OperationCanceledError)
      throw NetworkError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out"));
    throw NetworkError(reply->error(), reply->errorString());
  }
  if (!status.isValid()) throw APIError::invalidResponse();

  const int code = status.toInt();
  QByteArray replyBody = std::move(transfer->body);
  if (code >= 200 && code <= 299) co_return replyBody;

  const std::optional<QByteArray> retryAfter =
      reply->hasRawHeader("Retry-After") ? std::optional<QByteArray>(reply->rawHeader("Retry-After")) : std::nullopt;
  throw APIError::fromFailedReply(code, replyBody, retryAfterSeconds(retryAfter, std::chrono::system_clock::now()));
}
