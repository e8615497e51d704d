#include "App/ShellScreens.h"

#include "API/AppLanguage.h"
#include "Account/ProfileMenuViewModel.h"
#include "Account/ProfileViewModel.h"
#include "Account/TicketViewModel.h"
#include "Account/WebLocalizedURL.h"
#include "Sharing/InviteViewModel.h"
#include "Sharing/SharePosterModel.h"
#include "Sharing/SharePosterPickerViewModel.h"
#include "Sharing/ShareReportComposer.h"
#include "Sharing/ShareReportViewModel.h"
#include "App/Shell/Clipboard.h"
#include "Home/VPNViewModel.h"
#include "SignIn/AuthViewModel.h"

#include <QQmlEngine>

namespace {

void copyText(const QString& text) { Clipboard::setText(text); }

}  // namespace

ShellScreens::ShellScreens(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {}

ShellScreens::~ShellScreens() = default;

QObject* ShellScreens::makeShareReport(const QVariant& report) {
  if (!report.canConvert<SharePosterModel>()) return nullptr;
  auto* viewModel = new ShareReportViewModel(
      report.value<SharePosterModel>(), m_deps.language(),
      ShareReportViewModel::Services{m_deps.social, m_deps.presenter, m_deps.analytics, m_deps.clock, &copyText});
  QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::JavaScriptOwnership);
  return viewModel;
}

QObject* ShellScreens::makeSharePosterPicker(const QString& code) {
  auto* viewModel = new SharePosterPickerViewModel(SharePosterPickerViewModel::Dependencies{
      m_deps.posters, m_deps.keychain, &m_deps.analytics, m_deps.clock, m_deps.language, [code] { return code; }});
  viewModel->setShareServices(SharePosterPickerViewModel::ShareServices{m_deps.social, m_deps.presenter, &copyText},
                              ShareReportComposer::landingURL(code));
  QPointer<ShellScreens> self(this);
  viewModel->onInvalidInviteCode = [self] {
    if (self) self->inviteCodeRejected();
  };
  QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::JavaScriptOwnership);
  return viewModel;
}

void ShellScreens::inviteCodeRejected() {
  // At most one renewed code per opening of the picker.
  if (m_didRetryInviteCode) return;
  m_didRetryInviteCode = true;
  QPointer<ProfileMenuViewModel> menu(&m_deps.menu);
  m_deps.invite.fetchOrCreateMyCode(false, false, [menu](std::optional<QString> code) {
    if (menu && code && !code->isEmpty()) menu->setSharePosterCode(*code);
  });
}

QString ShellScreens::legalPageURL(const QString& page, int language) {
  const QString address = page == u"terms" ? WebLocalizedURL::termsPage() : WebLocalizedURL::privacyPage();
  return WebLocalizedURL::localized(address, AppLanguage(static_cast<AppLanguage::Value>(language)));
}

void ShellScreens::inviteCodeCopied() {
  // Without a toast action the code is copied silently.
  if (m_deps.invite.onToast) m_deps.invite.onToast(qtTrId("about.inviteCodeCopied"), ToastType::success);
}

TicketViewModel* ShellScreens::ticket() const { return &m_deps.ticket(); }

void ShellScreens::showToast(const QString& text, ToastType type) { m_deps.auth.showToast(text, type); }

void ShellScreens::rootAppeared() {
  QPointer<ShellScreens> self(this);
  m_deps.invite.onToast = [self](const QString& text, ToastType type) {
    if (self) self->showToast(text, type);
  };

  TicketViewModel& tickets = m_deps.ticket();
  tickets.onSessionExpired = [self] {
    if (!self) return;
    self->m_deps.profile.logout();
    self->m_deps.auth.setLoggedIn(false);
    emit self->signInRequested();
    self->showToast(qtTrId("authVM.sessionExpired"), ToastType::error);
  };
  tickets.onError = [self](const QString& message) {
    if (self) self->showToast(message, ToastType::error);
  };
  m_deps.profile.onDeleteAccountRequest = [ticket = QPointer<TicketViewModel>(&tickets)] {
    if (ticket) ticket->openWebsite();
  };
}

void ShellScreens::enteringHomeEnded() {
  VPNViewModel& vpn = m_deps.vpn;
  if (!vpn.pendingDeferredSpeedTest()) return;
  vpn.setPendingDeferredSpeedTest(false);
  vpn.runFullSpeedTest(false, false);
}
