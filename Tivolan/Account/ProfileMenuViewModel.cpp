/*
 * Turns the menu sections into a flat list model for QML and carries out the rows that are
 * actions. A refresh reads the profile and settings, builds the sections and hands them to the
 * model, which signals only what changed. An activated row comes back as its action name through
 * perform(), which opens a link, asks the page to navigate or starts sharing. Sharing needs an
 * invite code: if none is known, a request goes out by signal, and either the answer or a timer
 * ends the wait.
 */
#include "Account/ProfileMenuViewModel.h"

#include "API/AnalyticsServiceProtocol.h"
#include "API/AppSettings.h"
#include "API/WebBuildSettings.h"
#include "API/WebLocalizedURL.h"
#include "Account/ProfileViewModel.h"
#include "Platform/Clock.h"
#include "Platform/DesktopUrlOpening.h"

#include <QUrl>

namespace {

// There is no default case, so compilers that check enum switches can warn when a new destination
// lacks a name.
QString navName(SettingsNav nav) {
  switch (nav) {
    case SettingsNav::language: return QStringLiteral("language");
    case SettingsNav::faq: return QStringLiteral("faq");
    case SettingsNav::about: return QStringLiteral("about");
    case SettingsNav::setPassword: return QStringLiteral("setPassword");
    case SettingsNav::phoneBind: return QStringLiteral("phoneBind");
  }
  return {};
}

// These names return through perform(), so a new action needs the same string in both places.
QString actionName(ProfileMenuAction action) {
  switch (action) {
    case ProfileMenuAction::feedback: return QStringLiteral("feedback");
    case ProfileMenuAction::share: return QStringLiteral("share");
    case ProfileMenuAction::website: return QStringLiteral("website");
    case ProfileMenuAction::phoneBind: return QStringLiteral("phoneBind");
    case ProfileMenuAction::none: return {};
  }
  return {};
}

}  // namespace

// ---- ProfileMenuModel ----

void ProfileMenuModel::setSections(const std::vector<ProfileMenuSection>& sections) {
  std::vector<Row> rows;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const auto& items = sections[s].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // A card with a single item is both first and last.
      rows.push_back({items[i], static_cast<int>(s), i == 0, i + 1 == items.size()});
    }
  }
  // With nothing changed no signal is sent, so views keep their delegates and scroll position.
  if (rows == m_rows) return;
  // A different row count, such as seven to eight when the password item appears, resets the whole
  // model instead of working out which row was inserted.
  if (rows.size() != m_rows.size()) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    return;
  }
  // With equal counts only the differing rows are announced. When an e-mail account gets its first
  // password, just row 1 changes, from "profile.setPassword" to "profile.changePassword".
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == m_rows[i]) continue;
    m_rows[i] = rows[i];
    emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
  }
}

int ProfileMenuModel::rowCount(const QModelIndex& parent) const {
  // A flat list has no children, so any valid parent reports zero rows.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ProfileMenuModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) return {};
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  switch (role) {
    case IconRole: return row.item.icon;
    case TitleKeyRole: return row.item.titleKey;
    case NavRole: return row.item.nav ? navName(*row.item.nav) : QString();
    case ActionRole: return actionName(row.item.action);
    case SectionRole: return row.section;
    case FirstRole: return row.first;
    case LastRole: return row.last;
    default: return {};
  }
}

// QML delegates bind to these names, and some differ from the enum: FirstRole is "firstInSection"
// and LastRole is "lastInSection".
QHash<int, QByteArray> ProfileMenuModel::roleNames() const {
  return {{IconRole, "icon"},       {TitleKeyRole, "titleKey"},    {NavRole, "nav"},           {ActionRole, "action"},
          {SectionRole, "section"}, {FirstRole, "firstInSection"}, {LastRole, "lastInSection"}};
}

// ---- ProfileMenuViewModel ----

ProfileMenuViewModel::ProfileMenuViewModel(ProfileViewModel& profile, AppSettings& settings, DesktopUrlOpening& opener,
                                           AnalyticsServiceProtocol& analytics, Clock& clock,
                                           std::function<AppLanguage()> languageProvider, QObject* parent)
    : QObject(parent),
      m_profile(profile),
      m_settings(settings),
      m_opener(opener),
      m_analytics(analytics),
      m_clock(clock),
      m_languageProvider(std::move(languageProvider)),
      m_menu(this) {
  // Only the profile's signal is connected here. A change made to the settings alone shows at the
  // next refresh().
  connect(&m_profile, &ProfileViewModel::stateChanged, this, &ProfileMenuViewModel::refresh);
  refresh();
}

// Placed here because destroying m_shareCodeTimeout needs the complete ClockTimer, which the
// header only forward-declares.
ProfileMenuViewModel::~ProfileMenuViewModel() = default;

void ProfileMenuViewModel::refresh() {
  m_menu.setSections(ProfileMenuBuilder::sections(
      m_profile.isLoggedIn(), m_settings.boolValue(AppSettings::Key::authHasPassword),
      ProfileMenuBuilder::signsInByEmail(m_settings.text(AppSettings::Key::authLoginMethod))));
}

// Any other name, including the "" of navigation rows, is ignored.
void ProfileMenuViewModel::perform(const QString& action) {
  if (action == u"feedback") return openFeedbackEmail();
  if (action == u"share") return shareApp();
  if (action == u"website") return openWebsite();
  if (action == u"phoneBind") return openPhoneBind();
}

QString ProfileMenuViewModel::feedbackMailLink(const QString& address, const QString& subject, const QString& body) {
  // "%" and "#" are not in the exempt list, so "100% #1" becomes "100%25%20%231" and cannot be
  // taken for an escape or a fragment. The encoded result is pure ASCII, which makes fromLatin1
  // lossless.
  const QString text =
      QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + subject + QStringLiteral("&body=") + body;
  // Encoded once as a whole, with what a query may hold left as it is (so "&" and "=" still split it).
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$&'()*+,;=:@/?~-._")));
}

void ProfileMenuViewModel::openFeedbackEmail() {
  const QString subject = qtTrId("profile.feedbackSubject");
  // The two-argument arg() fills both places in one pass, so a "%2" inside the version text would
  // not be replaced by the ID.
  const QString body = qtTrId("profile.feedbackBody").arg(m_profile.appVersion(), m_profile.marlowID());
  const QUrl url(feedbackMailLink(QStringLiteral(TIVOLAN_FEEDBACK_EMAIL), subject, body), QUrl::StrictMode);
  if (!url.isValid()) return;
  m_opener.openURL(url);
}

QString ProfileMenuViewModel::helpPageURL() const {
  return WebLocalizedURL::localized(WebLocalizedURL::helpPage(), m_languageProvider());
}

void ProfileMenuViewModel::openWebsite() {
  // The language is asked for on each call, so a switch takes effect without rebuilding anything.
  const QUrl url(WebLocalizedURL::localized(WebLocalizedURL::homePage(), m_languageProvider()), QUrl::StrictMode);
  if (!url.isValid()) return;
  m_opener.openURL(url);
}

void ProfileMenuViewModel::openPhoneBind() {
  // Tracked before the sign-in check, so clicks by signed-out users are counted too.
  m_analytics.track(QStringLiteral("phone_bind_click"));
  if (m_profile.isLoggedIn()) {
    emit navigationRequested(QStringLiteral("phoneBind"));
  } else {
    emit authSheetRequested();
  }
}

// A known code is published at once. Otherwise one request goes out, and further clicks do nothing
// until an answer or the time-out clears the preparing flag.
void ProfileMenuViewModel::shareApp() {
  if (m_ownInviteCode && !m_ownInviteCode->isEmpty()) {
    setSharePosterCode(*m_ownInviteCode);
    return;
  }
  if (m_isPreparingSharePoster) return;
  setPreparing(true);
  // The flag and timer are set before the signal because a directly connected receiver may answer
  // inside the emit. Arming the timer afterwards would leave it running for a request already
  // answered.
  m_shareCodeTimeout = m_clock.schedule(shareCodeTimeout, false, [this] {
    m_shareCodeTimeout.reset();
    if (!m_isPreparingSharePoster) return;
    setPreparing(false);
    m_profile.showToast(ProfileToast::inviteLinkUnavailable);
  });
  emit ownInviteCodeNeeded();
}

void ProfileMenuViewModel::ownInviteCodeArrived(const std::optional<QString>& code) {
  // Drops the timer first, so an answered request does not time out later. The code is not copied
  // into m_ownInviteCode, so the next share asks again unless setOwnInviteCode() has supplied it.
  m_shareCodeTimeout.reset();
  setPreparing(false);
  // A code that comes after the time-out still opens the picker, late.
  if (code && !code->isEmpty()) {
    setSharePosterCode(*code);
  } else {
    m_profile.showToast(ProfileToast::inviteLinkUnavailable);
  }
}

void ProfileMenuViewModel::setSharePosterCode(const QString& code) {
  // Setting the same code again sends no signal, so a repeated share is announced only if the
  // property was changed in between, for example cleared to "".
  if (m_sharePosterCode == code) return;
  m_sharePosterCode = code;
  emit sharePosterCodeChanged();
}

void ProfileMenuViewModel::setPreparing(bool preparing) {
  // Lets both the answer and the time-out clear the flag without a second notification.
  if (m_isPreparingSharePoster == preparing) return;
  m_isPreparingSharePoster = preparing;
  emit isPreparingSharePosterChanged();
}
