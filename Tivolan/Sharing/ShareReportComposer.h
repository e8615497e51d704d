#pragma once

#include "API/AppLanguage.h"
#include "Connection/ConnectionSessionStats.h"
#include "Sharing/SharePosterModel.h"
#include "Sharing/ShareReportGate.h"

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class Clock;
class InviteServiceProtocol;
class KeychainManaging;
class UserServiceProtocol;

// Turns a finished session into the usage-report poster's data: nickname and invite code are
// looked up in parallel, and every failure degrades to a fallback name or a link without code.
// Lives as long as the process; main thread only.
class ShareReportComposer {
 public:
  static constexpr std::chrono::milliseconds defaultCodeTimeout = std::chrono::seconds(10);

  // Any service or the keychain may be absent.
  ShareReportComposer(std::shared_ptr<InviteServiceProtocol> inviteService,
                      std::shared_ptr<UserServiceProtocol> userService, std::shared_ptr<KeychainManaging> keychain,
                      AppSettings& defaults, Clock& clock, std::function<AppLanguage()> languageProvider);

  // How long the invite-code lookup may take before the report goes out without it. The lookup
  // itself is not cancelled: a code it stores later serves the next report.
  std::chrono::milliseconds codeTimeout = defaultCodeTimeout;

  // The signed-in user's id, or "guest" when there is none or the keychain cannot be read.
  QCoro::Task<QString> accountKey() const;
  // The weekly gate of the current account on this composer's store and clock.
  QCoro::Task<ShareReportGate> makeGate() const;

  // Never fails.
  QCoro::Task<SharePosterModel> makeModel(ConnectionSessionStats stats, QString nodeName, std::optional<int> latencyMs,
                                          QDateTime now);

  // The web site with the trimmed code as "?invite=", or the bare site when the code is empty.
  // The code goes in as it is, unencoded.
  static QString landingURL(const std::optional<QString>& inviteCode);
  // The web site's base address, a setting of the build, without trailing slash.
  static QString websiteBaseURL();

 private:
  QCoro::Task<std::optional<QString>> readToken() const;
  QCoro::Task<std::optional<QString>> fetchNickname(std::optional<QString> token);
  QCoro::Task<std::optional<QString>> fetchInviteCode(std::optional<QString> token);
  static QCoro::Task<std::optional<QString>> resolveCode(QString token, std::shared_ptr<InviteServiceProtocol> service,
                                                         std::shared_ptr<KeychainManaging> keychain,
                                                         AppSettings& defaults);
  static std::optional<QString> readCode(const AppSettings& defaults);

  std::shared_ptr<InviteServiceProtocol> m_inviteService;
  std::shared_ptr<UserServiceProtocol> m_userService;
  std::shared_ptr<KeychainManaging> m_keychain;
  AppSettings& m_defaults;
  Clock& m_clock;
  std::function<AppLanguage()> m_languageProvider;
};
