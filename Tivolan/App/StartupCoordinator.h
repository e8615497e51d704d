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
// stored session (profile, then node list, then membership, one after the other). Everything that
// answers later events (sign-in, opened URLs, the app becoming active) is connected once by the
// wiring at composition.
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

 private:
  QCoro::Task<> restore(QString token);

  AuthViewModel& m_auth;
  ProfileViewModel& m_profile;
  NodeListViewModel& m_nodes;
  MembershipViewModel& m_membership;
  AnalyticsServiceProtocol& m_analytics;
  std::optional<QString> m_appVersion;
};
