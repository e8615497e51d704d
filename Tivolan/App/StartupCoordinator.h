#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>

#include <optional>

class AnalyticsServiceProtocol;
class AuthViewModel;
class MembershipViewModel;
class ProfileViewModel;
class NodeListViewModel;

// What each appearance of the window's content starts: the launch event and the restore of a
// stored session (profile, then node list, then membership, one after the other); and what a
// sign-in loads (the three at once). The wiring connects it to the events it answers.
class StartupCoordinator : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(StartupCoordinator)

 public:
  StartupCoordinator(AuthViewModel& auth, ProfileViewModel& profile, NodeListViewModel& nodes,
                     MembershipViewModel& membership, AnalyticsServiceProtocol& analytics,
                     std::optional<QString> appVersion, QObject* parent = nullptr);
  ~StartupCoordinator() override;

 public slots:
  // The start-up action; run on every appearance of the window's content.
  void appeared();
  // After a sign-in: profile, node list and membership load at the same time; the entering-home
  // cover goes once all three are in, whatever their outcome (each load reports its own failures).
  void loadAfterSignIn(const QString& token);

 private:
  QCoro::Task<> restore(QString token);
  QCoro::Task<> runLoadAfterSignIn(QString token);

  AuthViewModel& m_auth;
  ProfileViewModel& m_profile;
  NodeListViewModel& m_nodes;
  MembershipViewModel& m_membership;
  AnalyticsServiceProtocol& m_analytics;
  std::optional<QString> m_appVersion;
};
