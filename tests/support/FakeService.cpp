/*
 * Runs a Python HTTP service as a child process and queries it over loopback. The constructor
 * blocks until the child prints its address, so a finished object has its base URL. After that
 * control() makes each HTTP exchange synchronous, and the script, request log and mailbox calls
 * all go through it. The static helpers only decode request records already fetched.
 */
#include "support/FakeService.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <stdexcept>

FakeService::FakeService(const QStringList& extraArguments) {
  QByteArray random(16, '\0');
  QRandomGenerator::system()->generate(random.begin(), random.end());
  m_secret = QStringLiteral("test-only-") + QString::fromLatin1(random.toHex());

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Must be set before start(), which hands the environment to the child.
  environment.insert(QStringLiteral("FAKE_SERVICE_API_SECRET"), m_secret);
  m_process.setProcessEnvironment(environment);
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process.start(
      QStringLiteral(PYTHON3_EXECUTABLE),
      QStringList{QStringLiteral(FAKE_SERVICE_SCRIPT), QStringLiteral("--port"), QStringLiteral("0")} + extraArguments);

  // Port 0 lets the system pick a free port, so the address is known only from this printed line.
  const QRegularExpression ready(QStringLiteral("listening on (http://\\S+)"));
  QByteArray output;
  const QDeadlineTimer deadline(15000);
  while (!deadline.hasExpired()) {
    // Lines already buffered are taken first, since waitForReadyRead() waits for new data and
    // could stall on them.
    if (m_process.canReadLine() || m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
      output += m_process.readLine();
      const auto match = ready.match(QString::fromUtf8(output));
      if (match.hasMatch()) {
        m_baseURL = match.captured(1);
        return;
      }
    } else if (m_process.state() == QProcess::NotRunning) {
      break;
    }
  }
  // The destructor does not run after this throw; destroying m_process ends a child that is still
  // running.
  throw std::runtime_error("fake service did not start: " + output.toStdString());
}

FakeService::~FakeService() {
  m_process.terminate();
  if (!m_process.waitForFinished(5000)) m_process.kill();
  // Collects the child after a kill; returns at once if it has already finished.
  m_process.waitForFinished(5000);
}

nlohmann::json FakeService::control(const QByteArray& method, const QString& path, const QByteArray& body) {
  QNetworkRequest request(QUrl(m_baseURL + path));
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  request.setTransferTimeout(15000);
  QNetworkReply* reply = m_control.sendCustomRequest(request, method, body);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The nested loop also delivers the calling thread's other events, so unrelated handlers can run
  // during a control call.
  if (!reply->isFinished()) loop.exec();
  const QByteArray bytes = reply->readAll();
  const auto error = reply->error();
  reply->deleteLater();
  // HTTP statuses of 400 and above count as errors here too. An empty or non-JSON body throws from
  // parse() instead.
  if (error != QNetworkReply::NoError) throw std::runtime_error("fake service control call failed");
  return nlohmann::json::parse(bytes.begin(), bytes.end());
}

void FakeService::script(const nlohmann::json& rule) {
  control("POST", QStringLiteral("/__test/script"), QByteArray::fromStdString(rule.dump()));
}

nlohmann::json FakeService::requests() { return control("GET", QStringLiteral("/__test/requests")); }

nlohmann::json FakeService::lastRequest() {
  const auto all = requests();
  if (all.empty()) throw std::runtime_error("no request reached the fake service");
  return all.back();
}

nlohmann::json FakeService::mailbox() { return control("GET", QStringLiteral("/__test/mailbox")); }

std::optional<std::string> FakeService::header(const nlohmann::json& request, const std::string& name) {
  for (const auto& pair : request.at("headers")) {
    if (QString::fromStdString(pair[0].get<std::string>()).compare(QString::fromStdString(name), Qt::CaseInsensitive) ==
        0)
      return pair[1].get<std::string>();
  }
  return std::nullopt;
}

std::vector<std::string> FakeService::headerNames(const nlohmann::json& request) {
  std::vector<std::string> names;
  for (const auto& pair : request.at("headers")) names.push_back(pair[0].get<std::string>());
  return names;
}

QByteArray FakeService::body(const nlohmann::json& request) {
  return QByteArray::fromBase64(QByteArray::fromStdString(request.at("body_b64").get<std::string>()));
}
