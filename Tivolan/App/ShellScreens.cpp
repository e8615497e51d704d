/*
 * Makes the share screens' view models from the services in m_deps and gives them to QML. Several
 * services are held by reference, so they must outlive this object. For a refused invite code,
 * inviteCodeRefused() asks for one renewal, and sharePosterPickerClosed() makes the next one
 * possible.
 */
#include "App/ShellScreens.h"

#include "API/AppLanguage.h"
#include "API/WebLocalizedURL.h"
#include "Account/TicketViewModel.h"
#include "App/Shell/Clipboard.h"
#include "Controls/ToastChannel.h"
#include "Sharing/SharePosterModel.h"
#include "Sharing/SharePosterPickerViewModel.h"
#include "Sharing/ShareReportComposer.h"
#include "Sharing/ShareReportViewModel.h"

#include <QQmlEngine>

namespace {

void copyText(const QString& text) { Clipboard::setText(text); }

}  // namespace

ShellScreens::ShellScreens(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {}

ShellScreens::~ShellScreens() = default;

ShareReportViewModel* ShellScreens::makeShareReport(const QVariant& report) {
  if (!report.canConvert<SharePosterModel>()) return nullptr;
  auto* viewModel = new ShareReportViewModel(
      report.value<SharePosterModel>(), m_deps.language(),
      ShareReportViewModel::Services{m_deps.social, m_deps.presenter, m_deps.analytics, m_deps.clock, &copyText});
  // The view model has no parent, so the QML engine's garbage collector is what deletes it.
  QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::JavaScriptOwnership);
  return viewModel;
}

SharePosterPickerViewModel* ShellScreens::makeSharePosterPicker(const QString& code) {
  // The picker gets the language function itself, while makeShareReport() calls it once and passes
  // the value. The code is captured by copy, so the lambda stays valid after this call returns.
  auto* viewModel = new SharePosterPickerViewModel(SharePosterPickerViewModel::Dependencies{
      m_deps.posters, m_deps.keychain, &m_deps.analytics, m_deps.clock, m_deps.language, [code] { return code; }});
  viewModel->setShareServices(SharePosterPickerViewModel::ShareServices{m_deps.social, m_deps.presenter, &copyText},
                              ShareReportComposer::landingURL(code));
  QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::JavaScriptOwnership);
  // Emitted once the share services are set, so a listener receives a fully set up picker.
  emit sharePosterPickerMade(viewModel);
  return viewModel;
}

void ShellScreens::inviteCodeRefused() {
  // At most one renewed code per opening of the picker.
  if (m_didRetryInviteCode) return;
  // Set before the signal, so a slot that leads straight back here does not ask twice.
  m_didRetryInviteCode = true;
  emit inviteCodeRenewalNeeded();
}

QString ShellScreens::legalPageURL(const QString& page, int language) {
  // Any page other than "terms" gives the privacy page.
  const QString address = page == u"terms" ? WebLocalizedURL::termsPage() : WebLocalizedURL::privacyPage();
  return WebLocalizedURL::localized(address, AppLanguage(static_cast<AppLanguage::Value>(language)));
}

void ShellScreens::inviteCodeCopied() { m_deps.toasts.show(AppToast::inviteCodeCopied); }

// The property is CONSTANT, so the function has to return the same object every time.
TicketViewModel* ShellScreens::ticket() const { return &m_deps.ticket(); }
