#pragma once

#include <QString>

#include <exception>
#include <string>

// Error of the core process manager. Each case has a fixed Chinese user text.
class VeskProcessError : public std::exception {
 public:
  enum class Kind { launchFailed, proxySetupFailed, egressCheckFailed, portNotFound, noNetworkService, binaryNotFound };

  static VeskProcessError launchFailed(const QString& description) { return {Kind::launchFailed, description, {}}; }
  static VeskProcessError proxySetupFailed(const QString& detail) { return {Kind::proxySetupFailed, detail, {}}; }
  static VeskProcessError egressCheckFailed(const QString& line, const QString& reason) {
    return {Kind::egressCheckFailed, reason, line};
  }
  static VeskProcessError portNotFound() { return {Kind::portNotFound, {}, {}}; }
  static VeskProcessError noNetworkService() { return {Kind::noNetworkService, {}, {}}; }
  static VeskProcessError binaryNotFound() { return {Kind::binaryNotFound, {}, {}}; }

  Kind kind() const { return m_kind; }
  // launchFailed: the launch error; proxySetupFailed: the first failure; egressCheckFailed: the reason.
  const QString& payload() const { return m_payload; }
  // egressCheckFailed only: the probe's summary line, which is not part of the text.
  const QString& line() const { return m_line; }

  QString localizedDescription() const;
  const char* what() const noexcept override { return m_what.c_str(); }

 private:
  VeskProcessError(Kind kind, QString payload, QString line);

  Kind m_kind;
  QString m_payload;
  QString m_line;
  std::string m_what;
};
