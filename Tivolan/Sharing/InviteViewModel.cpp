/*
 * Keeps the user's own invite code in memory and in the settings, and binds a friend's code to the
 * account. The public calls start coroutines that outlive them, so these take their arguments by
 * value and test a QPointer after waiting, before they touch a member again. Requests for the own
 * code gather in one list that finishMyCodeFetch answers together, unless the generation shows
 * that clearOnLogout ran meanwhile. A bind is guarded by the submitting flag, and its reply
 * decides what happens to the saved and the pending code.
 */
#include "Sharing/InviteViewModel.h"

#include "API/APIError.h"
#include "API/AnalyticsServiceProtocol.h"
#include "API/AppSettings.h"
#include "Sharing/InviteServiceProtocol.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcInvite, "tivolan.sharing.invite")

QString networkErrorText() {
  //% "Network error. Please try again later."
  return qtTrId("invite.networkError");
}
}  // namespace

InviteViewModel::InviteViewModel(std::shared_ptr<InviteServiceProtocol> inviteService,
                                 KeychainTextProvider tokenProvider, AppSettings& userDefaults,
                                 AnalyticsServiceProtocol& analytics, KeychainTextProvider uidProvider, QObject* parent)
    : QObject(parent),
      m_inviteService(std::move(inviteService)),
      m_tokenProvider(std::move(tokenProvider)),
      m_userDefaults(userDefaults),
      m_analytics(analytics),
      m_uidProvider(std::move(uidProvider)) {
  // The initial value writes nothing back.
  m_myCode = m_userDefaults.text(AppSettings::Key::inviteMyCodeProd);
}

InviteViewModel::~InviteViewModel() = default;

// Memory and settings change together here. An absent or empty code removes the stored entry, and
// the signal goes out even when the value is the same as before.
void InviteViewModel::setMyCode(std::optional<QString> code) {
  m_myCode = std::move(code);
  if (m_myCode && !m_myCode->isEmpty()) {
    m_userDefaults.setText(AppSettings::Key::inviteMyCodeProd, *m_myCode);
  } else {
    m_userDefaults.remove(AppSettings::Key::inviteMyCodeProd);
  }
  emit myCodeChanged();
}

void InviteViewModel::setSubmitting(bool value) {
  if (m_isSubmitting == value) return;
  m_isSubmitting = value;
  emit isSubmittingChanged();
}

void InviteViewModel::setFetching(bool value) {
  if (m_isFetchingMyCode == value) return;
  m_isFetchingMyCode = value;
  emit isFetchingMyCodeChanged();
}

std::optional<QString> InviteViewModel::savedCode() const {
  return m_userDefaults.text(AppSettings::Key::inviteSavedCode);
}

void InviteViewModel::setSavedCode(const std::optional<QString>& code) {
  if (code && !code->isEmpty()) {
    m_userDefaults.setText(AppSettings::Key::inviteSavedCode, *code);
  } else {
    m_userDefaults.remove(AppSettings::Key::inviteSavedCode);
  }
}

void InviteViewModel::fetchOrCreateMyCode(bool showErrorToast, bool forceRefresh, Completion completion) {
  // Wiping the code first makes the check below miss. If the fetch then fails, the old code is
  // already gone from memory and settings.
  if (forceRefresh) setMyCode(std::nullopt);
  if (m_myCode && !m_myCode->isEmpty()) {
    if (completion) completion(m_myCode);
    return;
  }
  // Runs to its end on its own; it checks on every resumption that the view model still exists.
  [[maybe_unused]] auto task = fetchMyCodeWithStoredToken(showErrorToast, std::move(completion));
}

// The token comes from the keychain, which answers through the event loop.
QCoro::Task<> InviteViewModel::fetchMyCodeWithStoredToken(bool showErrorToast, Completion completion) {
  QPointer<InviteViewModel> self(this);
  // Taken before the keychain wait, so a logout during it shows: with 0 noted here, clearOnLogout
  // makes the member 1 and the coroutine ends without calling the completion.
  const int generation = m_myCodeFetchGeneration;
  std::optional<QString> token;
  if (m_tokenProvider) token = co_await m_tokenProvider();
  // Logged out meanwhile: the request belonged to the account that left, as a waiting one does.
  if (!self || generation != m_myCodeFetchGeneration) co_return;
  // Without a session the caller gets its answer here and never enters the list, so no toast is
  // shown either.
  if (!token || token->isEmpty()) {
    if (completion) completion(std::nullopt);
    co_return;
  }
  // Queued before the running check, because finishMyCodeFetch reads the list whether this call
  // starts the fetch or joins one.
  m_pendingMyCodeRequests.push_back({showErrorToast, std::move(completion)});
  if (m_isFetchingMyCode) co_return;  // the running fetch serves this caller too
  setFetching(true);
  co_await runMyCodeFetch(*token, m_myCodeFetchGeneration);
}

// Looks for an existing code first and has a new one made only when the overview has no first
// entry or an empty one. An exception from either call ends as an empty optional, which
// finishMyCodeFetch treats as the failure.
QCoro::Task<> InviteViewModel::runMyCodeFetch(QString token, int generation) {
  QPointer<InviteViewModel> self(this);
  // The local copy keeps the service alive during the waits even if the view model is destroyed.
  auto service = m_inviteService;
  std::optional<QString> code;
  try {
    const InviteOverviewResponse overview = co_await service->inviteOverview(token);
    // Stops here so that a view model destroyed during the first wait does not still have a new
    // code made.
    if (!self) co_return;
    // Only the first entry counts: a list of AB12 and CD34 gives AB12.
    if (!overview.codes.empty() && !overview.codes.front().code.empty()) {
      code = QString::fromStdString(overview.codes.front().code);
    } else {
      const InviteCodeResponse created = co_await service->generateInviteCode(token);
      code = QString::fromStdString(created.code);
    }
  } catch (const std::exception& error) {
    qCInfo(lcInvite) << "own invite code fetch failed:" << error.what();
    code.reset();
  }
  if (!self) co_return;
  finishMyCodeFetch(code, generation);
}

void InviteViewModel::finishMyCodeFetch(const std::optional<QString>& code, int generation) {
  // Lowered before the generation test, so a fetch left over from a logged-out account does not
  // block later ones.
  setFetching(false);
  if (generation != m_myCodeFetchGeneration) {
    m_pendingMyCodeRequests.clear();  // their account has logged out
    return;
  }
  if (code && !code->isEmpty()) {
    // Set before the completions run, so one that reads myCode() already sees the new code.
    setMyCode(code);
    trackWithUserID(QStringLiteral("my_code_ready"), {{QStringLiteral("invite_code"), *code}});
  }
  // The list is moved out first: a completion may ask for the code again and append to the member,
  // which would upset a loop running over it.
  const auto waiters = std::exchange(m_pendingMyCodeRequests, {});
  if (!code) {
    // One toast serves all: if three callers wait and two asked for a toast, the message appears
    // once.
    const bool wantsToast =
        std::any_of(waiters.begin(), waiters.end(), [](const PendingMyCodeRequest& w) { return w.showErrorToast; });
    if (wantsToast) showToast(networkErrorText(), ToastMessage::ToastType::error);
  }
  for (const auto& waiter : waiters) {
    if (waiter.completion) waiter.completion(code);
  }
}

void InviteViewModel::bind(const QString& code, const QString& token) {
  if (code.isEmpty() || m_isSubmitting) return;
  // Raised before the coroutine starts, so a second call made before the reply stops at the guard
  // above.
  setSubmitting(true);
  [[maybe_unused]] auto task = runBind(code, token);
}

// Takes copies because the caller's strings may be gone when the reply comes; bindAfterSignIn, for
// one, passes on a local. Each outcome lowers the submitting flag, and all but the last branch
// also drop a matching pending code.
QCoro::Task<> InviteViewModel::runBind(QString code, QString token) {
  QPointer<InviteViewModel> self(this);
  auto service = m_inviteService;
  std::optional<APIError> apiError;
  bool failed = false;
  try {
    co_await service->bindInvite(code, token);
  } catch (const APIError& error) {
    // Copied out of the handler, so that status and error name can be read after the check on
    // self.
    apiError = error;
    failed = true;
  } catch (const std::exception& error) {
    qCInfo(lcInvite) << "invite bind failed:" << error.what();
    failed = true;
  }
  if (!self) co_return;
  if (!failed) {
    finishBindSuccess(code);
    co_return;
  }
  // A failure that is not an APIError leaves this empty. An empty optional equals none of the
  // numbers below, so it ends in the last branch.
  const std::optional<int> status = apiError ? apiError->statusCode : std::nullopt;
  if (status == 400 || status == 422) {
    setSubmitting(false);
    // The refused code must not stay pending, or bindPendingIfNeeded would send it again.
    clearPendingIfMatches(code);
    m_analytics.track(QStringLiteral("error_invite_code_invalid"),
                      {{QStringLiteral("invite_code"), code},
                       {QStringLiteral("error_code"), QString::fromStdString(apiError->error)}});
    //% "This invite code is not valid."
    showToast(qtTrId("invite.invalid"), ToastMessage::ToastType::error);
  } else if (status == 409 && apiError->error == "invite_purchase_exists") {
    // This case has to be tested before the general 409 below, which would record the code as
    // bound.
    setSubmitting(false);
    clearPendingIfMatches(code);
    //% "Invite codes can only be used before your first purchase."
    showToast(qtTrId("invite.purchaseExists"), ToastMessage::ToastType::error);
    m_analytics.track(
        QStringLiteral("error_invite_code_invalid"),
        {{QStringLiteral("invite_code"), code}, {QStringLiteral("error_code"), QStringLiteral("purchase_exists")}});
  } else if (status == 409) {
    finishBindSuccess(code);  // already bound: counts as done
  } else {
    qCInfo(lcInvite) << "invite bind failed with status" << status.value_or(0) << "; pending code kept";
    // The pending code is left alone here, so a later bindPendingIfNeeded can try it again.
    setSubmitting(false);
    showToast(networkErrorText(), ToastMessage::ToastType::error);
  }
}

void InviteViewModel::finishBindSuccess(const QString& code) {
  setSubmitting(false);
  setSavedCode(code);
  clearPendingIfMatches(code);
  trackWithUserID(QStringLiteral("invite_code_submit"), {{QStringLiteral("invite_code"), code}});
}

// Compares first because the code just handled may have been a typed one: with AB12 pending,
// binding CD34 leaves AB12 in place. An absent pending code matches nothing.
void InviteViewModel::clearPendingIfMatches(const QString& code) {
  if (m_userDefaults.text(AppSettings::Key::invitePendingCode) == code) {
    m_userDefaults.remove(AppSettings::Key::invitePendingCode);
  }
}

void InviteViewModel::bindPendingIfNeeded(const QString& token) {
  const auto pending = m_userDefaults.text(AppSettings::Key::invitePendingCode);
  if (pending && !pending->isEmpty()) bind(*pending, token);
}

void InviteViewModel::bindAfterSignIn(const QString& typedCode, const QString& token) {
  const QString typed = typedCode.trimmed();
  if (typed.isEmpty()) {
    bindPendingIfNeeded(token);
  } else {
    bind(typed, token);
  }
}

// Waiting completions are dropped without being called. The code bound last, read by savedCode(),
// stays in the settings.
void InviteViewModel::clearOnLogout() {
  setMyCode(std::nullopt);
  m_userDefaults.remove(AppSettings::Key::invitePendingCode);
  // Clearing the list alone would not do: a fetch still on its way would store the old account's
  // code through finishMyCodeFetch.
  ++m_myCodeFetchGeneration;
  m_pendingMyCodeRequests.clear();
}

void InviteViewModel::showToast(const QString& text, ToastMessage::ToastType type) { emit toastRequested(text, type); }

QCoro::Task<> InviteViewModel::trackWithUserID(QString event, QVariantMap params) {
  QPointer<InviteViewModel> self(this);
  std::optional<QString> uid;
  if (m_uidProvider) uid = co_await m_uidProvider();
  if (!self) co_return;
  // An event is still sent when no user id could be read; it then carries an empty one.
  params.insert(QStringLiteral("user_id"), uid.value_or(QString()));
  m_analytics.track(event, params);
}
