#pragma once

#include <QString>

#include <exception>
#include <string>

// Error of the core process manager. Each case has a fixed Chinese user text.
class VeskProcessError : public std::exception {
 public:
  enum class Kind { launchFailed, proxySetupFailed, egressCheckFailed, portNotFound, noNetworkService, binaryNotFound };
  // Why a proxy step left every setting as it was, where the person can do something about it.
  enum class Refusal {
    none,
    diskFull,                    // the journal could not be written: no space left
    journalNotWritten,           // the journal could not be written for another reason
    proxyHeldByAnotherInstance,  // another running Tivolan holds the proxy and its journal
  };

  static VeskProcessError launchFailed(const QString& description) { return {Kind::launchFailed, description, {}}; }
  static VeskProcessError proxySetupFailed(const QString& detail) { return {Kind::proxySetupFailed, detail, {}}; }
  static VeskProcessError proxySetupRefused(Refusal refusal, const QString& detail) {
    VeskProcessError error{Kind::proxySetupFailed, detail, {}};
    error.m_refusal = refusal;
    return error;
  }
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
  // proxySetupFailed only: none when a setting may have been touched (and was put back).
  Refusal refusal() const { return m_refusal; }

  QString localizedDescription() const;
  const char* what() const noexcept override { return m_what.c_str(); }

 private:
  VeskProcessError(Kind kind, QString payload, QString line);

  Kind m_kind;
  QString m_payload;
  QString m_line;
  Refusal m_refusal = Refusal::none;
  std::string m_what;
};
