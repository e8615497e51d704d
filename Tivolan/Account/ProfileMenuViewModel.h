#pragma once

#include "API/AppLanguage.h"
#include "Account/ProfileMenuBuilder.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AnalyticsServiceProtocol;
class AppSettings;
class Clock;
class ClockTimer;
class DesktopUrlOpening;
class ProfileViewModel;

// The profile page's menu rows, flattened: each row knows its section and whether it opens or
// closes its card. "nav" and "action" are names ("" for none). Rebuilt in place when the sign-in state or the stored
// login settings change.
class ProfileMenuModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { IconRole = Qt::UserRole + 1, TitleKeyRole, NavRole, ActionRole, SectionRole, FirstRole, LastRole };

  using QAbstractListModel::QAbstractListModel;
  void setSections(const std::vector<ProfileMenuSection>& sections);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  struct Row {
    ProfileMenuItem item;
    int section = 0;
    bool first = false;
    bool last = false;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> m_rows;
};

// The profile page's menu and what its action items do: the feedback mail, the web site, the
// phone binding entry and the share item. Navigation and the sign-in sheet are the page's, reached
// through signals. Main thread only.
class ProfileMenuViewModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProfileMenuViewModel)
  Q_PROPERTY(ProfileMenuModel* menu READ menu CONSTANT)
  Q_PROPERTY(bool isPreparingSharePoster READ isPreparingSharePoster NOTIFY isPreparingSharePosterChanged)
  Q_PROPERTY(QString sharePosterCode READ sharePosterCode WRITE setSharePosterCode NOTIFY sharePosterCodeChanged)

 public:
  static constexpr std::chrono::milliseconds shareCodeTimeout{10000};

  ProfileMenuViewModel(ProfileViewModel& profile, AppSettings& settings, DesktopUrlOpening& opener,
                       AnalyticsServiceProtocol& analytics, Clock& clock, std::function<AppLanguage()> languageProvider,
                       QObject* parent = nullptr);
  ~ProfileMenuViewModel() override;

  ProfileMenuModel* menu() { return &m_menu; }
  // Re-reads the sign-in state and the stored password and login-method settings.
  Q_INVOKABLE void refresh();
  // A row's "action" role: "feedback", "share", "website" or "phoneBind".
  Q_INVOKABLE void perform(const QString& action);

  void openFeedbackEmail();
  void openWebsite();
  void openPhoneBind();
  void shareApp();
  // "mailto:" + address + "?subject=" + subject + "&body=" + body, percent-encoded once as a query.
  static QString feedbackMailLink(const QString& address, const QString& subject, const QString& body);
  Q_INVOKABLE QString helpPageURL() const;

  bool isPreparingSharePoster() const { return m_isPreparingSharePoster; }
  const QString& sharePosterCode() const { return m_sharePosterCode; }
  void setSharePosterCode(const QString& code);

  // The user's own invite code as it is known now, kept up to date from where it is held (the
  // invite view model, through the wiring).
  void setOwnInviteCode(std::optional<QString> code) { m_ownInviteCode = std::move(code); }
  // The answer to ownInviteCodeNeeded: the code, or nothing when none could be had.
  void ownInviteCodeArrived(const std::optional<QString>& code);

 signals:
  void isPreparingSharePosterChanged();
  void sharePosterCodeChanged();
  void authSheetRequested();
  // The share item needs the user's own invite code, which is not known yet.
  void ownInviteCodeNeeded();
  // A row's "nav" role ("language", "faq", "about", "setPassword", "phoneBind").
  void navigationRequested(const QString& destination);

 private:
  void setPreparing(bool preparing);

  ProfileViewModel& m_profile;
  std::optional<QString> m_ownInviteCode;
  AppSettings& m_settings;
  DesktopUrlOpening& m_opener;
  AnalyticsServiceProtocol& m_analytics;
  Clock& m_clock;
  std::function<AppLanguage()> m_languageProvider;
  ProfileMenuModel m_menu;
  bool m_isPreparingSharePoster = false;
  QString m_sharePosterCode;
  std::unique_ptr<ClockTimer> m_shareCodeTimeout;
};
