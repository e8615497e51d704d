#pragma once

#include "Connection/EgressTargets.h"
#include "Connection/ProbeHTTPClient.h"

#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class ProbeCancellation;
class QThreadPool;

// The outcome of one probe run.
class EgressVerdict {
 public:
  enum class Kind { undetermined, fail, pass };

  static EgressVerdict pass() { return {Kind::pass, {}}; }
  static EgressVerdict fail(QString reason) { return {Kind::fail, std::move(reason)}; }
  static EgressVerdict undetermined(QString reason) { return {Kind::undetermined, std::move(reason)}; }

  Kind kind() const { return m_kind; }
  const QString& reason() const { return m_reason; }
  // "PASS", "FAIL(reason)" or "UNDETERMINED(reason)".
  QString label() const;
  bool operator==(const EgressVerdict&) const = default;

 private:
  EgressVerdict(Kind kind, QString reason) : m_kind(kind), m_reason(std::move(reason)) {}
  Kind m_kind;
  QString m_reason;
};

// One probe through the core's SOCKS5 port.
struct ProbeResult {
  std::optional<QString> ip;  // exit IPv4 address, dotted
  QString text;               // for the summary line
  // The probe's last try could not even connect to the local SOCKS5 port.
  bool localPortUnreachable = false;
  // The probe had no target to ask (an empty list in the build's settings).
  bool skipped = false;
};

// Asks IP-echo services where this machine's traffic leaves: once directly (the baseline) and
// through the core for a mainland, a foreign and an address-literal target, all four at once.
class EgressProbe {
 public:
  // The baseline and the three probes through the core: the jobs of one run, all running at once.
  static constexpr int jobsPerRun = 4;

  struct Limits {
    std::chrono::milliseconds socketTimeout{5000};
    std::chrono::milliseconds groupLimit{12000};  // what has not finished by then counts as not run
  };
  struct Outcome {
    QString line;
    EgressVerdict verdict;
  };

  explicit EgressProbe(EgressTargets targets, Limits limits);
  explicit EgressProbe(EgressTargets targets) : EgressProbe(std::move(targets), Limits{}) {}

  // Blocks for at most the group limit (plus building the line). Never throws. The four probes run
  // as jobs of `pool`; at the limit, or when `cancellation` is cancelled from elsewhere, the ones
  // still running are ended, and all of them are over when this returns. A pool with fewer free
  // threads than jobsPerRun runs some of them late, and those may count as not run.
  Outcome egressProbe(int port, bool allTunnel, QThreadPool& pool,
                      std::shared_ptr<ProbeCancellation> cancellation) const;
  // On a pool of its own with a thread per job, with a cancellation of its own.
  Outcome egressProbe(int port, bool allTunnel) const;

  std::optional<QString> probeBaseline() const;
  ProbeResult probeCN(int port) const;
  ProbeResult probeForeign(int port) const;
  ProbeResult probeLiteral(int port) const;

  static EgressVerdict decide(const std::optional<QString>& baseline, const ProbeResult& mainland,
                              const ProbeResult& foreign, const ProbeResult& literal, bool allTunnel);
  static std::optional<QString> firstIPv4(const QString& text);
  static std::optional<QString> traceField(const QString& key, const QString& text);
  // The error's case name and payload; "超时" when that mentions a time-out; at most 48 characters.
  static QString shortDescription(const std::exception& error);
  static QString summaryLine(const QString& time, bool allTunnel, const std::optional<QString>& baseline,
                             const ProbeResult& mainland, const ProbeResult& foreign, const ProbeResult& literal,
                             const EgressVerdict& verdict);

 private:
  EgressProbe(const EgressProbe& other, std::shared_ptr<ProbeCancellation> cancellation);

  EgressTargets m_targets;
  Limits m_limits;
  ProbeHTTPClient m_client;
};
