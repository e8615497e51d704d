#pragma once

#include "API/AppLanguage.h"
#include "API/EntitlementDeadline.h"
#include "API/ToastMessage.h"
#include "Connection/ConnectionSessionStats.h"
#include "Connection/VPNStatus.h"
#include "Connection/VeskProcessError.h"
#include "Nodes/Server.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppSettings;
class Clock;
class ClockTimer;
class ExpiryScheduler;
class NodeListViewModel;
class ShareReportComposer;
class VPNManager;

// The connection view model behind the home tab: mirrors the VPN manager's state, turns the connect
// button into the right call on it (to the node list's automatic route, after a speed test when no
// node has been measured), names the route, offers the usage report after a session and closes the
// connection when the membership ends. One per process; main thread only.
class VPNViewModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(VPNViewModel)

  Q_PROPERTY(VPNStatus::Value status READ statusValue NOTIFY statusChanged)
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY statusChanged)
  Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY statusChanged)
  Q_PROPERTY(bool isDisconnecting READ isDisconnecting NOTIFY statusChanged)
  Q_PROPERTY(QString uploadSpeed READ uploadSpeed NOTIFY uploadSpeedChanged)
  Q_PROPERTY(QString downloadSpeed READ downloadSpeed NOTIFY downloadSpeedChanged)
  Q_PROPERTY(QString formattedTime READ formattedTime NOTIFY formattedTimeChanged)
  Q_PROPERTY(bool isAutoRouteSpeedTesting READ isAutoRouteSpeedTesting NOTIFY speedTestingChanged)
  Q_PROPERTY(bool isConnectSpeedTesting READ isConnectSpeedTesting NOTIFY speedTestingChanged)

  Q_PROPERTY(QVariant shareReport READ shareReport WRITE setShareReport NOTIFY shareReportChanged)
  Q_PROPERTY(bool isPreparingShareReport READ isPreparingShareReport NOTIFY shareReportChanged)

  Q_PROPERTY(QString buttonText READ buttonText NOTIFY derivedTextsChanged)
  Q_PROPERTY(bool isButtonDisabled READ isButtonDisabled NOTIFY derivedTextsChanged)
  Q_PROPERTY(QString routeDisplayName READ routeDisplayName NOTIFY derivedTextsChanged)
  Q_PROPERTY(bool hasConnectionError READ hasConnectionError NOTIFY statusChanged)
  // What the error popup says under its title when the failed attempt left the proxy alone for a
  // cause the person can act on (a full disk, another running Tivolan); empty otherwise.
  Q_PROPERTY(QString connectionErrorDetail READ connectionErrorDetail NOTIFY derivedTextsChanged)
  Q_PROPERTY(bool hasNodeError READ hasNodeError NOTIFY statusChanged)

 public:
  struct Dependencies {
    VPNManager& manager;
    NodeListViewModel& nodes;  // where connections go, and what names the route
    AppSettings& defaults;
    Clock& clock;
    std::function<AppLanguage()> language;  // the stored app language
  };

  explicit VPNViewModel(Dependencies dependencies, QObject* parent = nullptr);
  ~VPNViewModel() override;

  // --- Connect road ---
  void toggleConnection(const std::optional<Server>& server);
  Q_INVOKABLE void toggleConnection() { toggleConnection(std::nullopt); }
  Q_INVOKABLE void retryConnectionFromError();
  // The connection error popup's dismiss: back to disconnected, last error cleared.
  Q_INVOKABLE void dismissConnectionError();
  // A node was picked in the picker, which has closed: with no connection active it connects to the
  // automatic route, or first asks for a sign-in (signInRequested); while connected the running
  // connection stays and the person is told; while one is set up or taken down nothing more happens.
  void handleServerPicked(bool signedIn);

  // --- Session end, membership expiry ---
  void handleSessionEnded(const ConnectionSessionStats& stats);
  void updateEntitlementDeadline(const std::optional<EntitlementDeadline>& deadline);
  void handleEntitlementExpired(const EntitlementDeadline& deadline);

  // The membership pill and banner: the service's home page with the stored app language, asked of
  // the desktop (externalPageRequested).
  Q_INVOKABLE void openMembershipWebsite();

  // Set once by the composition root.
  void setShareReportComposer(std::shared_ptr<ShareReportComposer> composer) {
    m_shareReportComposer = std::move(composer);
  }

  // Texts built here follow the stored language; call after a language switch.
  Q_INVOKABLE void retranslate();

  // --- State ---
  VPNStatus status() const { return m_status; }
  VPNStatus::Value statusValue() const { return m_status.value(); }
  bool isConnected() const { return m_status == VPNStatus::connected; }
  bool isConnecting() const { return m_status == VPNStatus::connecting; }
  bool isDisconnecting() const { return m_status == VPNStatus::disconnecting; }
  QString uploadSpeed() const { return m_uploadSpeed; }
  QString downloadSpeed() const { return m_downloadSpeed; }
  QString formattedTime() const { return m_formattedTime; }
  bool isAutoRouteSpeedTesting() const { return m_isAutoRouteSpeedTesting; }
  bool isConnectSpeedTesting() const { return m_isConnectSpeedTesting; }
  QVariant shareReport() const { return m_shareReport; }
  void setShareReport(const QVariant& report);
  bool isPreparingShareReport() const { return m_isPreparingShareReport; }
  ExpiryScheduler& expiryScheduler() { return *m_expiryScheduler; }
  const std::optional<EntitlementDeadline>& entitlementDeadline() const { return m_entitlementDeadline; }

  QString buttonText() const;
  bool isButtonDisabled() const;
  QString routeDisplayName() const;
  bool hasConnectionError() const;
  QString connectionErrorDetail() const;
  bool hasNodeError() const { return hasConnectionError(); }

 signals:
  // A connection came up (the status reached connected from any other).
  void connected();
  void statusChanged();
  void uploadSpeedChanged();
  void downloadSpeedChanged();
  void formattedTimeChanged();
  void speedTestingChanged();
  void shareReportChanged();
  void derivedTextsChanged();
  // A short notice for the person: there is nothing to connect to.
  void noticeRequested(const QString& text);
  // A message for the window's toast.
  void toastRequested(const QString& text, ToastType type);
  // The person has to sign in first.
  void signInRequested();
  // A web page for the desktop's browser.
  void externalPageRequested(const QUrl& url);

 private:
  void bind();
  void handleStatusChange(VPNStatus status, VeskProcessError::Refusal refusal);
  void setFormattedTimePolling(bool enabled);
  void continueConnection(const std::optional<Server>& target);
  QCoro::Task<> speedTestThenConnect();
  QCoro::Task<> offerShareReport(ConnectionSessionStats stats);
  void setSpeedTesting(bool connect, bool autoRoute);
  void setStatus(VPNStatus status);
  void setUploadSpeed(const QString& speed);
  void setDownloadSpeed(const QString& speed);

  VPNManager& m_manager;
  NodeListViewModel& m_nodes;
  AppSettings& m_defaults;
  Clock& m_clock;
  std::function<AppLanguage()> m_language;
  std::unique_ptr<ExpiryScheduler> m_expiryScheduler;
  std::shared_ptr<ShareReportComposer> m_shareReportComposer;

  VPNStatus m_status = VPNStatus::disconnected;
  VPNStatus m_previousStatus = VPNStatus::disconnected;
  // The manager's refusal, read with the status it came with.
  VeskProcessError::Refusal m_refusal = VeskProcessError::Refusal::none;
  QString m_uploadSpeed = QStringLiteral("0 KB/s");
  QString m_downloadSpeed = QStringLiteral("0 KB/s");
  QString m_formattedTime = QStringLiteral("00:00:00");
  bool m_isAutoRouteSpeedTesting = false;
  bool m_isConnectSpeedTesting = false;
  QVariant m_shareReport;
  bool m_isPreparingShareReport = false;

  std::optional<EntitlementDeadline> m_entitlementDeadline;
  std::unique_ptr<ClockTimer> m_formattedTimePolling;
  std::vector<QMetaObject::Connection> m_cancellables;
};
