#pragma once

#include "API/AppLanguage.h"
#include "API/EndpointsResponse.h"
#include "API/EntitlementDeadline.h"
#include "API/ToastMessage.h"
#include "Connection/ConnectionSessionStats.h"
#include "Connection/NetworkMonitor.h"
#include "Connection/VPNStatus.h"
#include "Nodes/LatencyOutcome.h"
#include "Nodes/LatencyTarget.h"
#include "Nodes/ReferenceDate.h"
#include "Nodes/Server.h"
#include "Nodes/ServerGroup.h"
#include "Nodes/ServerGroupListModel.h"
#include "Nodes/ServerListModel.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AirportCatalog;
class AppSettings;
class Clock;
class ClockTimer;
class ExpiryScheduler;
class NetworkPathMonitor;
class NodeLatencyMeasuring;
class NodeLatencyStore;
class NodePingService;
class NodeServiceProtocol;
class ShareReportComposer;
class VPNManager;

// The connection view model behind the home tab: mirrors the VPN manager's state, turns the connect
// button into the right call on it, keeps the node list (fetch, cache, selection, refresh), drives
// latency measurement and the automatic route, shows network notices, offers the usage report after
// a session and closes the connection when the membership ends. One per process; main thread only.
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

  // The node lists as the picker shows them, updated in place after every change.
  Q_PROPERTY(ServerGroupListModel* serverGroups READ serverGroupsModel CONSTANT)
  Q_PROPERTY(ServerListModel* servers READ serversModel CONSTANT)
  // A Server value, or null.
  Q_PROPERTY(QVariant selectedServer READ selectedServerForView NOTIFY selectedServerChanged)
  Q_PROPERTY(bool smartRecommendEnabled READ smartRecommendEnabled NOTIFY smartRecommendEnabledChanged)
  Q_PROPERTY(bool nodeLoadFailed READ nodeLoadFailed NOTIFY nodeLoadChanged)
  Q_PROPERTY(QVariant nodeLoadError READ nodeLoadErrorForView NOTIFY nodeLoadChanged)
  Q_PROPERTY(int nodeRefreshIntervalSec READ nodeRefreshIntervalSec CONSTANT)
  Q_PROPERTY(bool wobbleEnabled READ wobbleEnabled CONSTANT)

  Q_PROPERTY(QVariant networkToast READ networkToastForView NOTIFY networkToastChanged)
  Q_PROPERTY(NetworkMonitor* networkMonitor READ networkMonitor CONSTANT)
  Q_PROPERTY(
      bool showNoNetworkDialog READ showNoNetworkDialog WRITE setShowNoNetworkDialog NOTIFY showNoNetworkDialogChanged)
  Q_PROPERTY(PermissionSheetMode permissionSheetMode READ permissionSheetMode NOTIFY permissionSheetChanged)
  Q_PROPERTY(bool showPermissionSheet READ showPermissionSheet NOTIFY permissionSheetChanged)
  Q_PROPERTY(QVariant shareReport READ shareReport WRITE setShareReport NOTIFY shareReportChanged)
  Q_PROPERTY(bool isPreparingShareReport READ isPreparingShareReport NOTIFY shareReportChanged)

  Q_PROPERTY(QString buttonText READ buttonText NOTIFY derivedTextsChanged)
  Q_PROPERTY(bool isButtonDisabled READ isButtonDisabled NOTIFY derivedTextsChanged)
  Q_PROPERTY(QString routeDisplayName READ routeDisplayName NOTIFY derivedTextsChanged)
  Q_PROPERTY(bool hasConnectionError READ hasConnectionError NOTIFY statusChanged)
  Q_PROPERTY(bool hasNodeError READ hasNodeError NOTIFY statusChanged)

 public:
  // The two permission-sheet modes the manager's authorization hooks set. No screen shows a
  // permission sheet; the state is kept for one.
  enum class PermissionSheetMode { authorize, retry };
  Q_ENUM(PermissionSheetMode)

  static constexpr int fullTestSpacingSec = 120;
  static constexpr int unavailableRetestAfterSec = 300;
  static constexpr int prefetchLimit = 10;
  static constexpr int toastSeconds = 3;
  // The stored node list of a list cut to NodeService::maxNodes stays far below this.
  static constexpr qsizetype maxCachedNodeListBytes = 4 * 1024 * 1024;

  struct Dependencies {
    VPNManager& manager;
    std::shared_ptr<NodeServiceProtocol> nodeService;       // may be null: loads then do nothing
    std::shared_ptr<NodePingService> pingService;           // for the default probe
    std::shared_ptr<NodeLatencyMeasuring> latencyMeasurer;  // null: 8 probes over pingService
    std::shared_ptr<NodeLatencyStore> latencyStore;         // null: a store over `defaults`
    AppSettings& defaults;
    Clock& clock;
    std::unique_ptr<NetworkPathMonitor> networkPath;  // for the network monitor it creates
    std::function<AppLanguage()> language;            // the stored app language
  };

  explicit VPNViewModel(Dependencies dependencies, QObject* parent = nullptr);
  ~VPNViewModel() override;

  // --- Connect road ---
  void toggleConnection(const std::optional<Server>& server);
  Q_INVOKABLE void toggleConnection() { toggleConnection(std::nullopt); }
  Q_INVOKABLE void retryConnectionFromError();
  // The connection error popup's dismiss: back to disconnected, last error cleared.
  Q_INVOKABLE void dismissConnectionError();

  // --- Node list ---
  QCoro::Task<> loadNodes(QString token, bool deferSpeedTest);
  // Reloads with the last token when the last successful load is 120 s old or more.
  QCoro::Task<> refreshNodesTask();
  Q_INVOKABLE void refreshNodes();
  void selectServer(const Server& server);
  Q_INVOKABLE void selectServer(const QVariant& server);  // a Server value (or its JSON form)
  Q_INVOKABLE void setSmartRecommend(bool enabled);
  void toggleGroupExpansion(const QUuid& groupId);
  Q_INVOKABLE void toggleGroupExpansion(const QString& groupId) { toggleGroupExpansion(QUuid(groupId)); }
  void clearOnLogout();
  void applySmartRecommendSelection();
  void saveNodeGroupsCache();
  void startNodeRefreshTimer();

  static std::vector<ServerGroup> makeServerGroups(const EndpointsResponse& reply, AppLanguage language,
                                                   const AirportCatalog& catalog,
                                                   const std::vector<ServerGroup>& preservingExpansionFrom);
  static std::vector<ServerGroup> applyingStoredLatency(std::vector<ServerGroup> groups, const NodeLatencyStore& store);
  static std::optional<Server> recommendedServer(const std::vector<ServerGroup>& groups);
  static std::optional<Server> restoreSelectedServer(const AppSettings& defaults, const std::vector<Server>& servers);
  static std::optional<std::vector<ServerGroup>> loadCachedNodeGroups(const AppSettings& defaults);
  // "node.selected": ip as stored (IPv6 without brackets), a colon, the port.
  static QString selectionKey(const Server& server);
  static bool hasAddress(const Server& server) { return !server.ip.isEmpty() && server.port > 0; }

  // --- Latency ---
  std::optional<Server> autoRouteServer() const;
  Q_INVOKABLE void prefetchLatency(bool force);
  bool runFullSpeedTest(bool force, bool markTesting);
  std::vector<LatencyTarget> latencyPrefetchTargets(bool force) const;
  bool needsSpeedTestForAutoRoute() const;
  void applyLatencyResults(const std::map<QString, LatencyOutcome>& results, ReferenceDate measuredAt);
  void markAllLatencyUnavailable();

  // --- Notices, session end, membership expiry ---
  void showNetworkToast(const QString& text);
  void handleSessionEnded(const ConnectionSessionStats& stats);
  void updateEntitlementDeadline(const std::optional<EntitlementDeadline>& deadline);
  void handleEntitlementExpired(const EntitlementDeadline& deadline);

  // The membership pill and banner: the service's home page with the stored app language, handed
  // to `openExternalURL` (the composition root sets it to the desktop URL opener).
  Q_INVOKABLE void openMembershipWebsite();
  std::function<void(const QUrl&)> openExternalURL;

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
  const std::vector<ServerGroup>& serverGroups() const { return m_serverGroups; }
  const std::vector<Server>& servers() const { return m_servers; }
  const std::optional<Server>& selectedServer() const { return m_selectedServer; }
  bool smartRecommendEnabled() const { return m_smartRecommendEnabled; }
  bool nodeLoadFailed() const { return m_nodeLoadFailed; }
  const std::optional<QString>& nodeLoadError() const { return m_nodeLoadError; }
  int nodeRefreshIntervalSec() const { return m_nodeRefreshIntervalSec; }
  bool wobbleEnabled() const { return true; }
  const std::optional<ToastMessage>& networkToast() const { return m_networkToast; }
  NetworkMonitor* networkMonitor() const { return m_networkMonitor.get(); }
  bool showNoNetworkDialog() const { return m_showNoNetworkDialog; }
  void setShowNoNetworkDialog(bool show);
  PermissionSheetMode permissionSheetMode() const { return m_permissionSheetMode; }
  bool showPermissionSheet() const { return m_showPermissionSheet; }
  QVariant shareReport() const { return m_shareReport; }
  void setShareReport(const QVariant& report);
  bool isPreparingShareReport() const { return m_isPreparingShareReport; }
  ExpiryScheduler& expiryScheduler() { return *m_expiryScheduler; }
  const std::optional<EntitlementDeadline>& entitlementDeadline() const { return m_entitlementDeadline; }
  bool pendingDeferredSpeedTest() const { return m_pendingDeferredSpeedTest; }
  void setPendingDeferredSpeedTest(bool pending) { m_pendingDeferredSpeedTest = pending; }
  const std::optional<QString>& lastNodeToken() const { return m_lastNodeToken; }
  const std::optional<QDateTime>& lastNodesFetchAt() const { return m_lastNodesFetchAt; }
  const std::optional<QDateTime>& lastFullSpeedTestAt() const { return m_lastFullSpeedTestAt; }
  bool isNodeRefreshTimerRunning() const { return m_nodeRefreshTimer != nullptr; }
  NodeLatencyStore& latencyStore() { return *m_latencyStore; }

  QString buttonText() const;
  bool isButtonDisabled() const;
  QString routeDisplayName() const;
  bool hasConnectionError() const;
  bool hasNodeError() const { return hasConnectionError(); }

  ServerGroupListModel* serverGroupsModel() const { return m_groupsModel; }
  ServerListModel* serversModel() const { return m_serversModel; }
  QVariant selectedServerForView() const;
  QVariant nodeLoadErrorForView() const;
  QVariant networkToastForView() const;

 signals:
  // A connection came up (the status reached connected from any other).
  void connected();
  void statusChanged();
  void uploadSpeedChanged();
  void downloadSpeedChanged();
  void formattedTimeChanged();
  void speedTestingChanged();
  void serverGroupsChanged();
  void selectedServerChanged();
  void smartRecommendEnabledChanged();
  void nodeLoadChanged();
  void networkToastChanged();
  void showNoNetworkDialogChanged();
  void permissionSheetChanged();
  void shareReportChanged();
  void derivedTextsChanged();

 private:
  void bind();
  void bindNetworkMonitor();
  void handleStatusChange(VPNStatus status);
  void handleNetworkState(int state);
  void setFormattedTimePolling(bool enabled);
  void continueConnection(const std::optional<Server>& target);
  void speedTestThenConnect();
  void measure(std::vector<LatencyTarget> targets, bool markTesting);
  QCoro::Task<> runMeasurement(std::vector<LatencyTarget> targets, bool connectTest);
  QCoro::Task<> offerShareReport(ConnectionSessionStats stats);
  void setServerGroups(std::vector<ServerGroup> groups);
  void setSelectedServer(std::optional<Server> server);
  void setSpeedTesting(bool connect, bool autoRoute);
  void setStatus(VPNStatus status);
  void setUploadSpeed(const QString& speed);
  void setDownloadSpeed(const QString& speed);
  ReferenceDate now() const;

  VPNManager& m_manager;
  std::shared_ptr<NodeServiceProtocol> m_nodeService;
  std::shared_ptr<NodeLatencyMeasuring> m_latencyMeasurer;
  std::shared_ptr<NodeLatencyStore> m_latencyStore;
  AppSettings& m_defaults;
  Clock& m_clock;
  std::function<AppLanguage()> m_language;
  ServerGroupListModel* m_groupsModel;
  ServerListModel* m_serversModel;
  std::unique_ptr<NetworkMonitor> m_networkMonitor;
  std::unique_ptr<ExpiryScheduler> m_expiryScheduler;
  std::shared_ptr<ShareReportComposer> m_shareReportComposer;

  VPNStatus m_status = VPNStatus::disconnected;
  VPNStatus m_previousStatus = VPNStatus::disconnected;
  QString m_uploadSpeed = QStringLiteral("0 KB/s");
  QString m_downloadSpeed = QStringLiteral("0 KB/s");
  QString m_formattedTime = QStringLiteral("00:00:00");
  bool m_isAutoRouteSpeedTesting = false;
  bool m_isConnectSpeedTesting = false;
  std::vector<ServerGroup> m_serverGroups;
  std::vector<Server> m_servers;
  std::optional<Server> m_selectedServer;
  bool m_smartRecommendEnabled = true;
  bool m_nodeLoadFailed = false;
  std::optional<QString> m_nodeLoadError;
  int m_nodeRefreshIntervalSec = 300;
  std::optional<ToastMessage> m_networkToast;
  bool m_showNoNetworkDialog = false;
  PermissionSheetMode m_permissionSheetMode = PermissionSheetMode::authorize;
  bool m_showPermissionSheet = false;
  QVariant m_shareReport;
  bool m_isPreparingShareReport = false;

  std::optional<EntitlementDeadline> m_entitlementDeadline;
  std::unique_ptr<ClockTimer> m_toastDismissWorkItem;
  std::optional<QString> m_lastNodeToken;
  std::optional<QDateTime> m_lastNodesFetchAt;
  std::unique_ptr<ClockTimer> m_nodeRefreshTimer;
  bool m_pendingDeferredSpeedTest = false;
  std::optional<QDateTime> m_lastFullSpeedTestAt;
  std::unique_ptr<ClockTimer> m_formattedTimePolling;
  std::vector<QMetaObject::Connection> m_cancellables;
};
