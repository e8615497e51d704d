/*
 * Finds the exit address of direct and proxied traffic and judges whether the core routes as the
 * tunnel mode demands. A run queues four jobs on a thread pool: the direct baseline and the
 * mainland, foreign and literal probes through the SOCKS5 port. Each job stores its value in a
 * state shared under one lock, and the caller waits there until all have reported, the time is up
 * or the run is cancelled. It copies what has arrived, cancels and waits out the rest, then passes
 * the copy to decide() and summaryLine(). Failures expected from the network become result texts,
 * not exceptions.
 */
#include "Connection/EgressProbe.h"

#include "API/TextTrim.h"
#include "Connection/ProbeCancellation.h"
#include "Connection/Socks5TestError.h"

#include <QRegularExpression>
#include <QThreadPool>
#include <QTime>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

const QString kNotRun = QStringLiteral("FAIL(未执行)");

// True only for the SOCKS error that says the local port took no connection. Any other exception
// means the try failed later or elsewhere, and decide() must not blame the port for it.
bool isLocalConnectFailure(const std::exception& error) {
  const auto* socksError = dynamic_cast<const Socks5TestError*>(&error);
  return socksError && socksError->kind() == Socks5TestError::Kind::connectLocalFailed;
}

// An empty string counts as no address, so two empty values can never compare as equal exits in
// decide().
bool hasAddress(const std::optional<QString>& ip) { return ip && !ip->isEmpty(); }

QString trimmedBody(const QString& response) { return ProbeHTTPClient::body(response).trimmed(); }

}  // namespace

QString EgressVerdict::label() const {
  switch (m_kind) {
    case Kind::pass: return QStringLiteral("PASS");
    case Kind::fail: return QStringLiteral("FAIL(") + m_reason + QLatin1Char(')');
    case Kind::undetermined: return QStringLiteral("UNDETERMINED(") + m_reason + QLatin1Char(')');
  }
  return {};
}

EgressProbe::EgressProbe(EgressTargets targets, Limits limits)
    : m_targets(std::move(targets)), m_limits(limits), m_client(limits.socketTimeout) {}

// Copies targets and limits but builds a new client around the given cancellation, so cancelling
// one run leaves the client of `other` alone.
EgressProbe::EgressProbe(const EgressProbe& other, std::shared_ptr<ProbeCancellation> cancellation)
    : m_targets(other.m_targets),
      m_limits(other.m_limits),
      m_client(other.m_limits.socketTimeout, std::move(cancellation)) {}

std::optional<QString> EgressProbe::firstIPv4(const QString& text) {
  // The pattern alone would accept 999 as a part, hence the range check below. A candidate that
  // fails it is skipped and the search goes on with the next match in the text.
  static const QRegularExpression pattern(QStringLiteral("\\b[0-9]{1,3}(?:\\.[0-9]{1,3}){3}\\b"));
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    const QString candidate = it.next().captured(0);
    bool valid = true;
    for (const QString& part : candidate.split(QLatin1Char('.'))) valid = valid && part.toInt() <= 255;
    if (valid) return candidate;
  }
  return std::nullopt;
}

std::optional<QString> EgressProbe::traceField(const QString& key, const QString& text) {
  // The "=" belongs to the prefix, so the key "ip" does not match a line that starts with "ipv". A
  // line "ip=" yields an empty string, not nullopt.
  const QString prefix = key + QLatin1Char('=');
  for (const QString& raw : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString line = TextTrim::spacesAndTabs(raw);
    if (line.startsWith(prefix)) return line.mid(prefix.size());
  }
  return std::nullopt;
}

QString EgressProbe::shortDescription(const std::exception& error) {
  const auto* socksError = dynamic_cast<const Socks5TestError*>(&error);
  const QString description = socksError ? socksError->description() : QString::fromUtf8(error.what());
  // Looked for in the whole description before it is cut, so a time-out mentioned after the 48th
  // character still counts.
  if (description.contains(QStringLiteral("超时"))) return QStringLiteral("超时");
  return description.size() > 48 ? description.left(48) : description;
}

// No foreign target, a failed request and a reply without an address all end as nullopt, which
// decide() reports as undetermined and not as a failure, unless the local port itself was
// unreachable.
std::optional<QString> EgressProbe::probeBaseline() const {
  if (m_targets.foreign.isEmpty()) return std::nullopt;
  const EgressTarget& target = m_targets.foreign.first();
  try {
    return firstIPv4(trimmedBody(m_client.directHTTPGet(target.host, target.path, target.port).text));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

ProbeResult EgressProbe::probeCN(int port) const {
  static const QRegularExpression cip(QStringLiteral("\"cip\"\\s*:\\s*\"([0-9]{1,3}(?:\\.[0-9]{1,3}){3})\""));
  if (m_targets.mainland.isEmpty()) return {.text = kNotRun, .skipped = true};
  // Targets are tried in list order and the first address found wins. Each failed try overwrites
  // this result, so when none succeeds the text and the port flag describe the last target.
  ProbeResult result{.text = kNotRun};
  for (const EgressTarget& target : m_targets.mainland) {
    try {
      const auto response = m_client.socksHTTPGet(port, target.host, target.path, false, target.port);
      const QString body = ProbeHTTPClient::body(response.text);
      std::optional<QString> ip;
      // The whole match goes through firstIPv4() to have its parts range-checked. A "cip" field
      // wins over an address that stands earlier in the body; without a valid one the first
      // address anywhere in the body is taken.
      if (const auto match = cip.match(body); match.hasMatch()) ip = firstIPv4(match.captured(0));
      if (!ip) ip = firstIPv4(body);
      if (ip) {
        return {.ip = ip,
                .text = QStringLiteral("OK(%1,%2ms,%3)").arg(*ip).arg(response.milliseconds).arg(target.label)};
      }
      // This fresh result leaves localPortUnreachable false: a reply came back, so the port did
      // accept, even if an earlier target had failed to connect.
      result = {.text = QStringLiteral("FAIL(") + target.label + QStringLiteral(" 无 cip)")};
    } catch (const std::exception& error) {
      result = {.text = QStringLiteral("FAIL(") + target.label + QLatin1Char(' ') + shortDescription(error) +
                        QLatin1Char(')'),
                .localPortUnreachable = isLocalConnectFailure(error)};
    }
  }
  return result;
}

ProbeResult EgressProbe::probeForeign(int port) const {
  if (m_targets.foreign.isEmpty()) return {.text = kNotRun, .skipped = true};
  ProbeResult result{.text = kNotRun};
  // Same fallback as in probeCN(): the first address ends the loop, otherwise the last failure is
  // returned.
  for (const EgressTarget& target : m_targets.foreign) {
    try {
      const auto response = m_client.socksHTTPGet(port, target.host, target.path, false, target.port);
      if (const auto ip = firstIPv4(trimmedBody(response.text))) {
        return {.ip = ip,
                .text = QStringLiteral("OK(%1,%2ms,%3)").arg(*ip).arg(response.milliseconds).arg(target.label)};
      }
      result = {.text = QStringLiteral("FAIL(") + target.label + QStringLiteral(" 无 IP)")};
    } catch (const std::exception& error) {
      result = {.text = QStringLiteral("FAIL(") + target.label + QLatin1Char(' ') + shortDescription(error) +
                        QLatin1Char(')'),
                .localPortUnreachable = isLocalConnectFailure(error)};
    }
  }
  return result;
}

// Asks a single target, so there is no fallback and the result is never marked as skipped. The
// address goes into the summary line only; decide() uses nothing from this probe but its port
// flag.
ProbeResult EgressProbe::probeLiteral(int port) const {
  const EgressTarget& target = m_targets.literal;
  try {
    const auto response = m_client.socksHTTPGet(port, target.host, target.path, true, target.port);
    const QString body = ProbeHTTPClient::body(response.text);
    const auto ip = traceField(QStringLiteral("ip"), body);
    if (!ip) return {.text = QStringLiteral("FAIL(无 ip 字段)")};
    QString text = QStringLiteral("OK(") + *ip;
    // A reply without "colo" is still a success; the text just leaves that part out.
    if (const auto colo = traceField(QStringLiteral("colo"), body)) text += QStringLiteral(",colo=") + *colo;
    text += QStringLiteral(",%1ms)").arg(response.milliseconds);
    return {.ip = ip, .text = text};
  } catch (const std::exception& error) {
    return {.text = QStringLiteral("FAIL(") + shortDescription(error) + QLatin1Char(')'),
            .localPortUnreachable = isLocalConnectFailure(error)};
  }
}

// The order of the checks sets which reason is reported: the port first, then missing addresses,
// then comparisons. With baseline A and allTunnel, foreign B passes and foreign A fails, whatever
// the mainland probe found. Without allTunnel, foreign must be A and mainland must differ from A.
EgressVerdict EgressProbe::decide(const std::optional<QString>& baseline, const ProbeResult& mainland,
                                  const ProbeResult& foreign, const ProbeResult& literal, bool allTunnel) {
  // A core that does not even accept on its port is broken, whatever the echo services say. A
  // probe without targets asked nothing, so it neither confirms nor contradicts that.
  bool anyAsked = false;
  // Starts true and is cleared by the first asked probe that got past the port. anyAsked keeps a
  // run in which all were skipped from counting as unreachable.
  bool allUnreachable = true;
  for (const ProbeResult* result : {&mainland, &foreign, &literal}) {
    if (result->skipped) continue;
    anyAsked = true;
    allUnreachable = allUnreachable && result->localPortUnreachable;
  }
  if (anyAsked && allUnreachable) return EgressVerdict::fail(QStringLiteral("本地 SOCKS5 端口无法连接"));
  if (!hasAddress(baseline)) return EgressVerdict::undetermined(QStringLiteral("无直连基线"));
  if (!hasAddress(foreign.ip)) return EgressVerdict::undetermined(QStringLiteral("外网列无出口"));
  if (allTunnel) {
    return *foreign.ip == *baseline ? EgressVerdict::fail(QStringLiteral("外网出口=基线")) : EgressVerdict::pass();
  }
  // Checked before the mainland address is required, so a wrong foreign exit fails even when the
  // mainland probe found nothing.
  if (*foreign.ip != *baseline) return EgressVerdict::fail(QStringLiteral("外网出口≠基线"));
  if (!hasAddress(mainland.ip)) return EgressVerdict::undetermined(QStringLiteral("大陆列无出口"));
  if (*mainland.ip == *baseline) return EgressVerdict::fail(QStringLiteral("大陆出口=基线"));
  return EgressVerdict::pass();
}

// Takes the time as text and reads no clock, so equal arguments give equal lines. A missing
// baseline is written as UNKNOWN.
QString EgressProbe::summaryLine(const QString& time, bool allTunnel, const std::optional<QString>& baseline,
                                 const ProbeResult& mainland, const ProbeResult& foreign, const ProbeResult& literal,
                                 const EgressVerdict& verdict) {
  return time + QStringLiteral(" allTunnel=") + (allTunnel ? QLatin1Char('1') : QLatin1Char('0')) +
         QStringLiteral(" baseline=") + baseline.value_or(QStringLiteral("UNKNOWN")) + QStringLiteral(" cn=") +
         mainland.text + QStringLiteral(" foreign=") + foreign.text + QStringLiteral(" ipLiteral=") + literal.text +
         QStringLiteral(" result=") + verdict.label();
}

EgressProbe::Outcome EgressProbe::egressProbe(int port, bool allTunnel) const {
  QThreadPool pool;
  // The default thread count follows the processor and may be below four, which would make some
  // jobs wait and use up the group limit.
  pool.setMaxThreadCount(jobsPerRun);
  return egressProbe(port, allTunnel, pool, std::make_shared<ProbeCancellation>());
}

EgressProbe::Outcome EgressProbe::egressProbe(int port, bool allTunnel, QThreadPool& pool,
                                              std::shared_ptr<ProbeCancellation> cancellation) const {
  // The slots start as not run, so a job that misses the deadline needs no handling of its own.
  // They are ordered mainland, foreign, literal.
  struct Shared {
    std::mutex lock;
    std::condition_variable finished;
    int done = 0;
    std::optional<QString> baseline;
    std::array<ProbeResult, 3> results{ProbeResult{.text = kNotRun}, ProbeResult{.text = kNotRun},
                                       ProbeResult{.text = kNotRun}};
  };
  auto shared = std::make_shared<Shared>();
  // The probes' sockets answer to this run's cancellation.
  auto probe = std::make_shared<const EgressProbe>(EgressProbe(*this, cancellation));
  // Jobs do their network work before calling this, so the lock is held just for the store and the
  // count. Value and count change together: whoever sees done at 4 also sees all values.
  const auto report = [shared](auto store) {
    std::lock_guard guard(shared->lock);
    store(*shared);
    ++shared->done;
    shared->finished.notify_all();
  };

  pool.start([probe, report] {
    auto value = probe->probeBaseline();
    report([&](Shared& s) { s.baseline = std::move(value); });
  });
  using Member = ProbeResult (EgressProbe::*)(int) const;
  // The position here is the index into Shared::results and must keep matching the order in which
  // decide() and summaryLine() receive them below.
  const std::array<Member, 3> members{&EgressProbe::probeCN, &EgressProbe::probeForeign, &EgressProbe::probeLiteral};
  for (size_t i = 0; i < members.size(); ++i) {
    pool.start([probe, report, member = members[i], i, port] {
      ProbeResult value = (probe.get()->*member)(port);
      report([&](Shared& s) { s.results[i] = std::move(value); });
    });
  }

  std::optional<QString> baseline;
  std::array<ProbeResult, 3> results;
  {
    std::unique_lock guard(shared->lock);
    // Counted from after the jobs are queued, so time spent waiting for a free pool thread uses up
    // the limit too.
    const auto deadline = std::chrono::steady_clock::now() + m_limits.groupLimit;
    // Woken by each finished probe; a cancellation from elsewhere is seen within a short slice.
    while (shared->done < jobsPerRun && !cancellation->isCancelled() && std::chrono::steady_clock::now() < deadline) {
      // Waits 50 ms or up to the deadline, whichever is sooner. An early wake-up does no harm, as
      // the loop tests its conditions again.
      shared->finished.wait_until(guard,
                                  std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    }
    // Copied before cancel(), because jobs ended by it still report and would replace "not run"
    // with their socket errors.
    baseline = shared->baseline;
    results = shared->results;
  }
  // What has not finished counts as not run; its sockets are ended so no job outlives this call.
  cancellation->cancel();
  {
    std::unique_lock guard(shared->lock);
    // Has no time limit of its own and relies on the cancelled jobs ending. Jobs still queued must
    // also run and report before the count reaches 4.
    shared->finished.wait(guard, [&] { return shared->done == jobsPerRun; });
  }
  const EgressVerdict verdict = decide(baseline, results[0], results[1], results[2], allTunnel);
  const QString line = summaryLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), allTunnel, baseline,
                                   results[0], results[1], results[2], verdict);
  return {line, verdict};
}
