/*
 * Gathers what the usage report shows: a display name, an invite link and the figures of a
 * connection session. makeModel() reads the token once and starts the profile and invite code
 * lookups together, then formats the session's numbers. Failed lookups are logged and become
 * missing values, so a report is still produced without a network. The invite code comes from the
 * settings when stored there; otherwise resolveCode() asks the service under a time limit and
 * stores what it finds. accountKey() and makeGate() tie the report gate to the signed-in account
 * or to a shared guest key.
 */
#include "Sharing/ShareReportComposer.h"

#include "API/AppSettings.h"
#include "API/KeychainError.h"
#include "API/KeychainManaging.h"
#include "API/UserServiceProtocol.h"
#include "API/WebBuildSettings.h"
#include "Platform/Clock.h"
#include "Sharing/DisplayNameProvider.h"
#include "Sharing/InviteServiceProtocol.h"
#include "Sharing/ShareTimeout.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

namespace {
Q_LOGGING_CATEGORY(lcComposer, "tivolan.sharing.report")

QCoro::Task<std::optional<QString>> loadItem(std::shared_ptr<KeychainManaging> keychain, KeychainManaging::Key key) {
  // No keychain, a KeychainError and a missing item all come back as nullopt, so callers treat
  // them alike as signed out.
  if (!keychain) co_return std::nullopt;
  std::optional<QString> item;
  try {
    item = co_await keychain->load(key);
  } catch (const KeychainError&) {
  }
  co_return item;
}

// The service's empty string becomes nullopt, so resolveCode() treats a blank code like a missing
// one and goes on to create a code.
std::optional<QString> nonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return QString::fromStdString(text);
}

}  // namespace

ShareReportComposer::ShareReportComposer(std::shared_ptr<InviteServiceProtocol> inviteService,
                                         std::shared_ptr<UserServiceProtocol> userService,
                                         std::shared_ptr<KeychainManaging> keychain, AppSettings& defaults,
                                         Clock& clock, std::function<AppLanguage()> languageProvider)
    : m_inviteService(std::move(inviteService)),
      m_userService(std::move(userService)),
      m_keychain(std::move(keychain)),
      m_defaults(defaults),
      m_clock(clock),
      m_languageProvider(std::move(languageProvider)) {}

QCoro::Task<QString> ShareReportComposer::accountKey() const {
  const auto uid = co_await loadItem(m_keychain, KeychainManaging::Key::uid);
  co_return uid ? *uid : QString::fromLatin1(ShareReportGate::guestAccountKey);
}

// The key is read on each call, so a gate made after a change of account uses the new account's
// key. The gate refers to m_defaults and m_clock, which must outlive it.
QCoro::Task<ShareReportGate> ShareReportComposer::makeGate() const {
  QString key = co_await accountKey();
  co_return ShareReportGate(m_defaults, std::move(key), m_clock);
}

QCoro::Task<std::optional<QString>> ShareReportComposer::readToken() const {
  return loadItem(m_keychain, KeychainManaging::Key::token);
}

QCoro::Task<SharePosterModel> ShareReportComposer::makeModel(ConnectionSessionStats stats, QString nodeName,
                                                             std::optional<int> latencyMs, QDateTime now) {
  // m_languageProvider has to hold a callable here. The language is read before the first await,
  // so a switch during the lookups does not affect this report.
  const AppLanguage language = m_languageProvider();
  const std::optional<QString> token = co_await readToken();

  // Both lookups start here and run side by side.
  auto nicknameTask = fetchNickname(token);
  // QCoro tasks start when called, so awaiting them in turn below takes about as long as the
  // slower one, not the sum of both.
  auto codeTask = fetchInviteCode(token);

  SharePosterModel model;
  const std::optional<QString> nickname = co_await nicknameTask;
  model.nickname =
      DisplayNameProvider::resolve(nickname, static_cast<int>(QRandomGenerator::system()->bounded(5)), language);
  model.inviteURL = landingURL(co_await codeTask);

  const auto speed = ConnectionSessionStats::formatSpeed(stats.peakBytesPerSecond);
  model.peakSpeedValue = speed.value;
  model.peakSpeedUnit = speed.unit;
  // Traffic is upload plus download, while the speed above is the peak and not an average.
  const auto traffic = ConnectionSessionStats::formatTraffic(stats.totalUpBytes + stats.totalDownBytes);
  model.trafficValue = traffic.value;
  model.trafficUnit = traffic.unit;

  double seconds = 0;
  // A session without a start time reports 0 seconds. One still running is measured up to `now`: a
  // start 90,500 ms earlier gives 90.5. If the clock was set back and the end precedes the start,
  // the negative span is raised to 0.
  if (stats.startedAt.isValid()) {
    const QDateTime end = stats.endedAt.isValid() ? stats.endedAt : now;
    seconds = std::max(0.0, static_cast<double>(stats.startedAt.msecsTo(end)) / 1000.0);
  }
  model.durationSeconds = seconds;
  model.durationText = ConnectionSessionStats::formatDuration(seconds);
  model.nodeName = std::move(nodeName);
  model.latencyMs = latencyMs;
  co_return model;
}

QCoro::Task<std::optional<QString>> ShareReportComposer::fetchNickname(std::optional<QString> token) {
  // Without a token there is no profile to ask for, so no request is sent.
  if (!token || token->isEmpty() || !m_userService) co_return std::nullopt;
  auto service = m_userService;  // keeps the service alive across the await
  try {
    const UserResponse me = co_await service->getMe(*token);
    if (me.nickname) co_return QString::fromStdString(*me.nickname);
  } catch (const std::exception& error) {
    qCInfo(lcComposer) << "profile for the report unavailable:" << error.what();
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ShareReportComposer::fetchInviteCode(std::optional<QString> token) {
  // A stored code answers at once, without a token or a request, which also lets a signed-out
  // report carry it.
  if (auto cached = readCode(m_defaults)) co_return cached;
  if (!token || token->isEmpty() || !m_inviteService) co_return std::nullopt;
  // resolveCode() gets its services as arguments and uses no member, because it can keep running
  // after the limit has passed. The settings are passed by reference and must outlive it.
  const auto outcome =
      co_await withShareTimeout(m_clock, codeTimeout, resolveCode(*token, m_inviteService, m_keychain, m_defaults));
  // A lookup that finished in time may still hold nullopt, which means that no code could be found
  // or created.
  if (!outcome.timedOut()) co_return *outcome.value;
  qCInfo(lcComposer) << "invite code lookup still running after" << codeTimeout.count() << "ms";
  // The lookup may have stored a code by now.
  co_return readCode(m_defaults);
}

QCoro::Task<std::optional<QString>> ShareReportComposer::resolveCode(QString token,
                                                                     std::shared_ptr<InviteServiceProtocol> service,
                                                                     std::shared_ptr<KeychainManaging> keychain,
                                                                     AppSettings& defaults) {
  std::optional<QString> code;
  try {
    const InviteOverviewResponse overview = co_await service->inviteOverview(token);
    // The first code in the overview is used. An empty list or a failed request leaves `code`
    // unset, and a new one is then requested.
    if (!overview.codes.empty()) code = nonEmpty(overview.codes.front().code);
  } catch (const std::exception& error) {
    qCInfo(lcComposer) << "invite overview failed, creating a code:" << error.what();
  }
  if (!code) {
    try {
      const InviteCodeResponse created = co_await service->generateInviteCode(token);
      code = nonEmpty(created.code);
    } catch (const std::exception& error) {
      qCInfo(lcComposer) << "invite code creation failed:" << error.what();
    }
  }
  if (!code) co_return std::nullopt;
  // A logout (and maybe another sign-in) during the lookup: this code belongs to the account
  // that left and must reach neither the store nor the report.
  if (co_await loadItem(keychain, KeychainManaging::Key::token) != token) {
    qCInfo(lcComposer) << "session changed during the invite code lookup; code dropped";
    co_return std::nullopt;
  }
  defaults.setText(AppSettings::Key::inviteMyCodeProd, *code);
  co_return code;
}

// A stored value of spaces alone counts as no code, so fetchInviteCode() looks one up again.
std::optional<QString> ShareReportComposer::readCode(const AppSettings& defaults) {
  const QString code = defaults.text(AppSettings::Key::inviteMyCodeProd).value_or(QString()).trimmed();
  if (code.isEmpty()) return std::nullopt;
  return code;
}

// With the code "AB12" the result is the base followed by "/?invite=AB12", and without a code it
// is the plain base. The slash is added here, so the base is expected to come without one at its
// end.
QString ShareReportComposer::landingURL(const std::optional<QString>& inviteCode) {
  const QString code = inviteCode.value_or(QString()).trimmed();
  const QString base = websiteBaseURL();
  return code.isEmpty() ? base : base + QStringLiteral("/?invite=") + code;
}

// The macro must expand to a string literal, as QStringLiteral builds its data at compile time.
QString ShareReportComposer::websiteBaseURL() { return QStringLiteral(TIVOLAN_WEBSITE_BASE_URL); }
