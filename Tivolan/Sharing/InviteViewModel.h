#pragma once

#include "API/KeychainTextProvider.h"
#include "API/ToastMessage.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AnalyticsServiceProtocol;
class AppSettings;
class InviteServiceProtocol;

// The user's own invite code and the binding of a friend's code. One fetch of the own code serves
// every caller that asks while it runs; logout raises a generation so a late answer is dropped.
// Main thread only.
class InviteViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
  Q_PROPERTY(QString myCode READ myCodeText NOTIFY myCodeChanged)
  Q_PROPERTY(bool isFetchingMyCode READ isFetchingMyCode NOTIFY isFetchingMyCodeChanged)

 public:
  using Completion = std::function<void(std::optional<QString>)>;

  // Reads "invite.myCode.prod" (the composition root moves a legacy code there before). The
  // providers read the session token and the user id from the keychain.
  InviteViewModel(std::shared_ptr<InviteServiceProtocol> inviteService, KeychainTextProvider tokenProvider,
                  AppSettings& userDefaults, AnalyticsServiceProtocol& analytics, KeychainTextProvider uidProvider,
                  QObject* parent = nullptr);
  ~InviteViewModel() override;
  Q_DISABLE_COPY_MOVE(InviteViewModel)

  bool isSubmitting() const { return m_isSubmitting; }
  const std::optional<QString>& myCode() const { return m_myCode; }
  QString myCodeText() const { return m_myCode.value_or(QString()); }
  bool isFetchingMyCode() const { return m_isFetchingMyCode; }

  // Hands the own code to `completion` (nothing when none could be had): at once when it is
  // stored, once the keychain has answered when there is no session, else when the running fetch
  // ends.
  void fetchOrCreateMyCode(bool showErrorToast, bool forceRefresh, Completion completion = {});
  Q_INVOKABLE void fetchOrCreateMyCode(bool showErrorToast) { fetchOrCreateMyCode(showErrorToast, false); }
  // Binds a friend's code; ignored when empty or while a bind runs.
  void bind(const QString& code, const QString& token);
  void bindPendingIfNeeded(const QString& token);
  // After a sign-in: the code typed on the registration form (white space around it dropped) is
  // bound, or the pending one when nothing was typed.
  void bindAfterSignIn(const QString& typedCode, const QString& token);
  void clearOnLogout();

  // The code bound last ("invite.savedCode"); setting nothing or empty removes it.
  std::optional<QString> savedCode() const;
  void setSavedCode(const std::optional<QString>& code);

  void showToast(const QString& text, ToastMessage::ToastType type);

 signals:
  // A short message for the person; this view model has no toast layer of its own.
  void toastRequested(const QString& text, ToastMessage::ToastType type);
  void isSubmittingChanged();
  void myCodeChanged();
  void isFetchingMyCodeChanged();

 private:
  struct PendingMyCodeRequest {
    bool showErrorToast;
    Completion completion;
  };

  void setMyCode(std::optional<QString> code);
  void setSubmitting(bool value);
  void setFetching(bool value);
  QCoro::Task<> fetchMyCodeWithStoredToken(bool showErrorToast, Completion completion);
  QCoro::Task<> runMyCodeFetch(QString token, int generation);
  void finishMyCodeFetch(const std::optional<QString>& code, int generation);
  QCoro::Task<> runBind(QString code, QString token);
  void finishBindSuccess(const QString& code);
  void clearPendingIfMatches(const QString& code);
  // Tracks `event` with the user id added once the keychain has given it.
  QCoro::Task<> trackWithUserID(QString event, QVariantMap params);

  bool m_isSubmitting = false;
  std::optional<QString> m_myCode;
  bool m_isFetchingMyCode = false;
  std::shared_ptr<InviteServiceProtocol> m_inviteService;
  KeychainTextProvider m_tokenProvider;
  AppSettings& m_userDefaults;
  AnalyticsServiceProtocol& m_analytics;
  KeychainTextProvider m_uidProvider;
  std::vector<PendingMyCodeRequest> m_pendingMyCodeRequests;
  int m_myCodeFetchGeneration = 0;
};
