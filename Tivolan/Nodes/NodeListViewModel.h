#pragma once

#include "API/AppLanguage.h"
#include "API/EndpointsResponse.h"
#include "Nodes/LatencyOutcome.h"
#include "Nodes/LatencyTarget.h"
#include "Nodes/ReferenceDate.h"
#include "Nodes/Server.h"
#include "Nodes/ServerGroup.h"
#include "Nodes/ServerGroupListModel.h"
#include "Nodes/ServerListModel.h"

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <QString>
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
class NodeLatencyMeasuring;
class NodeLatencyStore;
class NodePingService;
class NodeServiceProtocol;

// The node list behind the node picker: fetches it with the session token, keeps a copy for the
// next start, restores or recommends the selected node, refreshes the list on a timer, measures
// node latency (prefetches, full tests, the test before a connection) and names the automatic
// route, the measured node every connection from the window goes to. One per process; main thread
// only.
class NodeListViewModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(NodeListViewModel)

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

 public:
  static constexpr int fullTestSpacingSec = 120;
  static constexpr int unavailableRetestAfterSec = 300;
  static constexpr int prefetchLimit = 10;
  // The stored node list of a list cut to NodeService::maxNodes stays far below this.
  static constexpr qsizetype maxCachedNodeListBytes = 4 * 1024 * 1024;

  struct Dependencies {
    std::shared_ptr<NodeServiceProtocol> nodeService;       // may be null: loads then do nothing
    std::shared_ptr<NodePingService> pingService;           // for the default probe
    std::shared_ptr<NodeLatencyMeasuring> latencyMeasurer;  // null: 8 probes over pingService
    std::shared_ptr<NodeLatencyStore> latencyStore;         // null: a store over `defaults`
    AppSettings& defaults;
    Clock& clock;
    std::function<AppLanguage()> language;  // the stored app language
  };

  explicit NodeListViewModel(Dependencies dependencies, QObject* parent = nullptr);
  ~NodeListViewModel() override;

  // --- Node list ---
  QCoro::Task<> loadNodes(QString token, bool deferSpeedTest);
  // Reloads with the last token when the last successful load is 120 s old or more.
  QCoro::Task<> refreshNodesTask();
  Q_INVOKABLE void refreshNodes();
  void selectServer(const Server& server);
  Q_INVOKABLE void selectServer(const QVariant& server);  // a Server value (or its JSON form)
  // The picker's pick: the node is selected, then announced (serverPicked).
  Q_INVOKABLE void pickServer(const QVariant& server);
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
  // Applies a batch of results at once: the list, its order and the recommendation follow them,
  // and any single results still waiting (below) go with them.
  void applyLatencyResults(const std::map<QString, LatencyOutcome>& results, ReferenceDate measuredAt);
  void markAllLatencyUnavailable();
  // A full or connect-time test started less than 120 s ago.
  bool fullSpeedTestStartedRecently() const;
  // The test the connect button runs when no node has a result: every addressed node is marked
  // testing and measured; the batch is stamped with the test's end. Ends once the results are in.
  QCoro::Task<> measureEveryNodeBeforeConnecting();

  // What latency probing must know of the rest of the app, set as it changes: no probe runs while
  // a connection is being set up, is up or is being taken down, and offline every node is
  // unavailable instead.
  void setConnectionActive(bool active) { m_connectionActive = active; }
  void setOffline(bool offline) { m_offline = offline; }
  // The entering-home cover after a sign-in came or went: a full speed test that a load put off
  // while it was up runs once it goes, once.
  void setEnteringHome(bool entering);

  // The failure text follows the stored language; call after a language switch.
  void retranslate();

  // --- State ---
  const std::vector<ServerGroup>& serverGroups() const { return m_serverGroups; }
  const std::vector<Server>& servers() const { return m_servers; }
  const std::optional<Server>& selectedServer() const { return m_selectedServer; }
  bool smartRecommendEnabled() const { return m_smartRecommendEnabled; }
  bool nodeLoadFailed() const { return m_nodeLoadFailed; }
  const std::optional<QString>& nodeLoadError() const { return m_nodeLoadError; }
  int nodeRefreshIntervalSec() const { return m_nodeRefreshIntervalSec; }
  bool wobbleEnabled() const { return true; }
  bool pendingDeferredSpeedTest() const { return m_pendingDeferredSpeedTest; }
  void setPendingDeferredSpeedTest(bool pending) { m_pendingDeferredSpeedTest = pending; }
  const std::optional<QString>& lastNodeToken() const { return m_lastNodeToken; }
  const std::optional<QDateTime>& lastNodesFetchAt() const { return m_lastNodesFetchAt; }
  const std::optional<QDateTime>& lastFullSpeedTestAt() const { return m_lastFullSpeedTestAt; }
  bool isNodeRefreshTimerRunning() const { return m_nodeRefreshTimer != nullptr; }
  NodeLatencyStore& latencyStore() { return *m_latencyStore; }

  ServerGroupListModel* serverGroupsModel() const { return m_groupsModel; }
  ServerListModel* serversModel() const { return m_serversModel; }
  QVariant selectedServerForView() const;
  QVariant nodeLoadErrorForView() const;

 signals:
  void serverGroupsChanged();
  void selectedServerChanged();
  void smartRecommendEnabledChanged();
  void nodeLoadChanged();
  // A node was picked in the picker, which has closed.
  void serverPicked();

 private:
  void measure(std::vector<LatencyTarget> targets, bool markTesting);
  // Each result is applied as it arrives and then the whole batch, stamped with the start of the
  // measurement, or with its end when `stampWithEnd`.
  QCoro::Task<> runMeasurement(std::vector<LatencyTarget> targets, bool stampWithEnd);
  // One result as a probe delivers it: into the cache at once, into the list with the other results
  // that arrive before the event loop runs again. A round over the largest list delivers thousands
  // of results in one pass, and ordering and publishing the whole list for each of them cost work
  // that grew with the square of the list; the list is ordered once per batch instead.
  void applyLatencyResultSoon(const QString& key, const LatencyOutcome& outcome, ReferenceDate measuredAt);
  // Applies the waiting results to the list, orders and publishes it once, and follows the
  // recommendation. Run first by anything else that changes the nodes' latency, so changes keep
  // their order.
  void applyWaitingResults();
  void setServerGroups(std::vector<ServerGroup> groups);
  void setSelectedServer(std::optional<Server> server);
  ReferenceDate now() const;

  std::shared_ptr<NodeServiceProtocol> m_nodeService;
  std::shared_ptr<NodeLatencyMeasuring> m_latencyMeasurer;
  std::shared_ptr<NodeLatencyStore> m_latencyStore;
  AppSettings& m_defaults;
  Clock& m_clock;
  std::function<AppLanguage()> m_language;
  ServerGroupListModel* m_groupsModel;
  ServerListModel* m_serversModel;

  std::vector<ServerGroup> m_serverGroups;
  std::vector<Server> m_servers;
  std::optional<Server> m_selectedServer;
  bool m_smartRecommendEnabled = true;
  bool m_nodeLoadFailed = false;
  std::optional<QString> m_nodeLoadError;
  int m_nodeRefreshIntervalSec = 300;
  bool m_connectionActive = false;
  bool m_offline = false;

  std::optional<QString> m_lastNodeToken;
  std::optional<QDateTime> m_lastNodesFetchAt;
  std::unique_ptr<ClockTimer> m_nodeRefreshTimer;
  struct WaitingResult {
    LatencyOutcome outcome;
    ReferenceDate measuredAt;
  };
  std::map<QString, WaitingResult> m_waitingResults;
  bool m_waitingResultsPosted = false;
  bool m_pendingDeferredSpeedTest = false;
  std::optional<QDateTime> m_lastFullSpeedTestAt;
};
