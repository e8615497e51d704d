#pragma once

#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

// The fake service (tests/fixtures/fake_service) as a child process on a free loopback port,
// with a fresh test-only API secret, and its test control endpoints.
class FakeService {
 public:
  explicit FakeService(const QStringList& extraArguments = {});
  ~FakeService();

  const QString& baseURL() const { return m_baseURL; }
  const QString& secret() const { return m_secret; }

  // Makes the next call to the rule's path answer as the rule says.
  void script(const nlohmann::json& rule);
  // Every call seen so far, oldest first.
  nlohmann::json requests();
  nlohmann::json lastRequest();
  // Last code mailed to each address.
  nlohmann::json mailbox();

  // The value of a recorded request's header (first match, case-insensitive), if present.
  static std::optional<std::string> header(const nlohmann::json& request, const std::string& name);
  // The recorded header names in wire order.
  static std::vector<std::string> headerNames(const nlohmann::json& request);
  static QByteArray body(const nlohmann::json& request);

 private:
  nlohmann::json control(const QByteArray& method, const QString& path, const QByteArray& body = {});

  QProcess m_process;
  QString m_baseURL;
  QString m_secret;
  QNetworkAccessManager m_control;
};
