// NodeListViewModel: the node list: fetch, cache, selection, smart recommendation and refresh.
#include "Nodes/NodeListViewModel.h"

#include "API/AppSettings.h"
#include "API/NodeServiceProtocol.h"
#include "Common/HostPort.h"
#include "Nodes/AirportCatalog.h"
#include "Nodes/EndpointRegionCatalog.h"
#include "Nodes/NodeLatencyMeasurer.h"
#include "Nodes/NodeLatencyProbe.h"
#include "Nodes/NodeLatencyStore.h"
#include "Nodes/TCPPingService.h"
#include "Platform/Clock.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcNodes, "tivolan.nodes.list")

std::shared_ptr<NodeLatencyMeasuring> defaultMeasurer(std::shared_ptr<NodePingService> pingService) {
  if (!pingService) pingService = std::make_shared<TCPPingService>();
  // The samples are 0.4 s apart with 5 s allowed for each, so by these settings a node that never
  // answers holds one of the 8 probe slots for about 10.4 s.
  return std::make_shared<NodeLatencyMeasurer>(std::make_shared<NodeLatencyProbe>(std::move(pingService), 0.4, 5.0), 8);
}

}  // namespace

NodeListViewModel::NodeListViewModel(Dependencies d, QObject* parent)
    : QObject(parent),
      m_nodeService(std::move(d.nodeService)),
      m_latencyMeasurer(d.latencyMeasurer ? std::move(d.latencyMeasurer) : defaultMeasurer(std::move(d.pingService))),
      m_defaults(d.defaults),
      m_clock(d.clock),
      m_language(std::move(d.language)),
      m_groupsModel(new ServerGroupListModel(this)),
      m_serversModel(new ServerListModel(this)) {
  // Asked again at each load, so a list fetched after a language switch gets its region names in
  // the new language.
  if (!m_language) m_language = [this] { return AppLanguage::current(m_defaults); };
  m_latencyStore = d.latencyStore ? std::move(d.latencyStore) : std::make_shared<NodeLatencyStore>(m_defaults);

  m_smartRecommendEnabled = m_defaults.optionalBool(AppSettings::Key::nodeSmartRecommend).value_or(true);
  auto cached = loadCachedNodeGroups(m_defaults);
  // Without a usable cached list the mock groups fill the list until a load replaces them.
  setServerGroups(cached ? applyingStoredLatency(std::move(*cached), *m_latencyStore) : ServerGroup::mockGroups());
  // With smart recommend on, the stored pick is not consulted here: if no node qualifies, nothing
  // is selected.
  m_selectedServer =
      m_smartRecommendEnabled ? recommendedServer(m_serverGroups) : restoreSelectedServer(m_defaults, m_servers);
}

NodeListViewModel::~NodeListViewModel() = default;

ReferenceDate NodeListViewModel::now() const { return ReferenceDate::fromDateTime(m_clock.now()); }

void NodeListViewModel::retranslate() {
  if (!m_nodeLoadError) return;
  m_nodeLoadError = qtTrId("vpn.nodeLoadError");
  emit nodeLoadChanged();
}

QCoro::Task<> NodeListViewModel::loadNodes(QString token, bool deferSpeedTest) {
  // Remembered before anything can fail, so refreshNodesTask() can try again with it after a
  // failed load.
  m_lastNodeToken = token;
  if (!m_nodeService) co_return;
  // Deliberately unguarded: a load that is still running at logout applies its reply in full,
  // and two overlapping loads each apply theirs, the later one last.
  QPointer<NodeListViewModel> self(this);
  // The local copy keeps the service alive across the await even if the view model is destroyed
  // meanwhile.
  const std::shared_ptr<NodeServiceProtocol> service = m_nodeService;
  std::optional<EndpointsResponse> reply;
  try {
    reply = co_await service->getEndpoints(token);
  } catch (const std::exception& error) {
    qCInfo(lcNodes) << "node list load failed:" << error.what();
  } catch (...) {
    qCInfo(lcNodes) << "node list load failed";
  }
  // The view model may have gone while the request ran, so no member may be touched between the
  // await and this check.
  if (!self) co_return;
  if (!reply) {
    m_nodeLoadFailed = true;
    m_nodeLoadError = qtTrId("vpn.nodeLoadError");
    // A failure ends the automatic refresh, and the next successful load starts it again. The
    // nodes already listed stay.
    m_nodeRefreshTimer.reset();
    emit nodeLoadChanged();
    co_return;
  }

  // The old groups are passed in only for their expansion state, and must still be in
  // m_serverGroups at this point.
  std::vector<ServerGroup> groups = makeServerGroups(*reply, m_language(), AirportCatalog::shared(), m_serverGroups);
  setServerGroups(applyingStoredLatency(std::move(groups), *m_latencyStore));
  m_nodeLoadFailed = false;
  m_nodeLoadError.reset();
  emit nodeLoadChanged();
  if (m_smartRecommendEnabled) {
    applySmartRecommendSelection();
  } else {
    // Every load gives the servers new ids, so the selected node is found again by its stored
    // address. If it is no longer listed, the selection becomes empty.
    setSelectedServer(restoreSelectedServer(m_defaults, m_servers));
  }
  saveNodeGroupsCache();
  QSet<QString> validKeys;
  // Nodes without an address have no key and no stored latency, so they are left out. Results and
  // recent picks for nodes that the new list lacks are then dropped.
  for (const Server& server : m_servers)
    if (hasAddress(server)) validKeys.insert(hostPort(server.ip, server.port));
  m_latencyStore->prune(validKeys);
  // Set only after a successful load, so a failed one does not hold back the next refresh.
  m_lastNodesFetchAt = m_clock.now();
  prefetchLatency(false);
  if (deferSpeedTest) {
    m_pendingDeferredSpeedTest = true;
  } else {
    runFullSpeedTest(false, false);
  }
  startNodeRefreshTimer();
}

void NodeListViewModel::setEnteringHome(bool entering) {
  if (entering || !m_pendingDeferredSpeedTest) return;
  // Lowered before the test starts, so a repeated call with false does not start a second one.
  m_pendingDeferredSpeedTest = false;
  runFullSpeedTest(false, false);
}

QCoro::Task<> NodeListViewModel::refreshNodesTask() {
  if (!m_lastNodeToken) co_return;
  // A list fetched 119 s ago is kept and one fetched 120 s ago is reloaded. If the clock was set
  // back, the difference is negative and the reload is skipped too.
  if (m_lastNodesFetchAt && m_lastNodesFetchAt->secsTo(m_clock.now()) < fullTestSpacingSec) co_return;
  co_await loadNodes(*m_lastNodeToken, false);
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void NodeListViewModel::refreshNodes() { refreshNodesTask(); }

void NodeListViewModel::startNodeRefreshTimer() {
  // Each successful load comes through here and replaces the timer, so the period counts from the
  // end of the latest one.
  m_nodeRefreshTimer.reset();
  // Keeps the period at 30 s or more; the default of 300 passes unchanged.
  const int period = std::max(m_nodeRefreshIntervalSec, 30);
  QPointer<NodeListViewModel> self(this);
  m_nodeRefreshTimer = m_clock.schedule(std::chrono::seconds(period), true, [self] {
    if (self) self->refreshNodesTask();
  });
}

std::vector<ServerGroup> NodeListViewModel::makeServerGroups(const EndpointsResponse& reply, AppLanguage language,
                                                             const AirportCatalog& catalog,
                                                             const std::vector<ServerGroup>& preservingExpansionFrom) {
  // Expansion is carried over by group code, or by name where a group has none, because the group
  // ids are created anew below. Groups not seen before start collapsed.
  QHash<QString, bool> expansion;
  for (const ServerGroup& group : preservingExpansionFrom)
    expansion.insert(group.groupId.value_or(group.name), group.isExpanded);
  std::vector<ServerGroup> groups;
  if (reply.groups.empty()) return groups;
  const QString locale = language.resourceDirectory();
  for (const EndpointGroup& replyGroup : reply.groups) {
    const QString code = QString::fromStdString(replyGroup.groupId);
    const QString region = EndpointRegionCatalog::regionName(code, locale);
    const QString trimmed = code.trimmed();
    // A code of " JP " gives the flag "jp", while groupId keeps the code exactly as received.
    const QString flag = (trimmed.isEmpty() ? code : trimmed).toLower();
    ServerGroup group{.id = QUuid::createUuid(),
                      .name = region,
                      .flag = flag,
                      .groupId = code,
                      .servers = {},
                      .isExpanded = expansion.value(code, false)};
    for (const EndpointInfo& endpoint : replyGroup.endpoints) {
      const QString icao = QString::fromStdString(endpoint.icao);
      // An icao of " rjtt" is looked up as "RJTT". With display id 12 the node is named "HND 12"
      // if the catalog gives HND, "RJTT 12" if it has no IATA code, and just "12" if the icao is
      // blank.
      const QString upper = icao.trimmed().toUpper();
      QString label = upper;
      if (const auto entry = catalog.entry(upper); entry && !entry->iata.isEmpty()) label = entry->iata;
      const QString number = QString::number(endpoint.displayId);
      Server server;
      server.id = QUuid::createUuid();
      server.name = label.isEmpty() ? number : label + QLatin1Char(' ') + number;
      server.country = region;
      server.flag = flag;
      server.pingStatus = PingStatus::idle();
      server.ip = QString::fromStdString(endpoint.ip);
      server.port = endpoint.port;
      server.displayId = endpoint.displayId;
      server.icao = icao;
      // Left unset when the reply has no latency, which also keeps the node out of
      // recommendedServer().
      if (endpoint.latencyMs != EndpointInfo::noLatency) server.serverLatencyMs = endpoint.latencyMs;
      group.servers.push_back(std::move(server));
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::vector<ServerGroup> NodeListViewModel::applyingStoredLatency(std::vector<ServerGroup> groups,
                                                                  const NodeLatencyStore& store) {
  const auto& entries = store.entries();
  for (ServerGroup& group : groups) {
    for (Server& server : group.servers) {
      if (!hasAddress(server)) continue;
      const auto it = entries.find(hostPort(server.ip, server.port));
      // A node without an entry keeps the status it came with, which is idle for a freshly built
      // list.
      if (it == entries.end()) continue;
      const LatencyEntry& entry = it->second;
      // An entry without a display value records that the node could not be measured, so it shows
      // as unavailable and not as idle.
      server.pingStatus = entry.displayMs ? PingStatus::result(*entry.displayMs) : PingStatus::unavailable();
      server.latencyMinMs = entry.minMs;
      server.latencyMeasuredAt = entry.measuredAt;
    }
  }
  return groups;
}

std::optional<Server> NodeListViewModel::recommendedServer(const std::vector<ServerGroup>& groups) {
  // Stands in for a missing display id, so that such a node loses a tie against a numbered one.
  constexpr std::int64_t noDisplayId = std::numeric_limits<std::int64_t>::max();
  std::optional<Server> best;
  std::int64_t bestScore = 0;
  std::int64_t bestDisplayId = 0;
  for (const ServerGroup& group : groups) {
    for (const Server& server : group.servers) {
      // A score needs both a measured ping and the latency reported by the service, so a node
      // lacking either is never recommended, however fast it is.
      if (!hasAddress(server) || !server.pingStatus.isResult() || !server.serverLatencyMs) continue;
      // The local leg to the node, never under 1 ms.
      const std::int64_t score = std::max<std::int64_t>(1, server.pingStatus.value() - *server.serverLatencyMs);
      // A ping of 80 with a server latency of 50 scores 30, and a ping of 40 with 60 gives -20,
      // raised to 1. Several nodes can therefore share the score 1, and the lower display id
      // decides between them. If that is equal too, the first in list order stays.
      const std::int64_t displayId = server.displayId.value_or(noDisplayId);
      if (!best || score < bestScore || (score == bestScore && displayId < bestDisplayId)) {
        best = server;
        bestScore = score;
        bestDisplayId = displayId;
      }
    }
  }
  return best;
}

QString NodeListViewModel::selectionKey(const Server& server) {
  return server.ip + QLatin1Char(':') + QString::number(server.port);
}

std::optional<Server> NodeListViewModel::restoreSelectedServer(const AppSettings& defaults,
                                                               const std::vector<Server>& servers) {
  const std::optional<QString> stored = defaults.text(AppSettings::Key::nodeSelected);
  if (!stored) return std::nullopt;
  const auto it = std::find_if(servers.begin(), servers.end(),
                               [&](const Server& server) { return selectionKey(server) == *stored; });
  // The stored key is left alone, so a node that is missing from this list can be restored when a
  // later one has it again.
  if (it == servers.end()) return std::nullopt;
  return *it;
}

std::optional<std::vector<ServerGroup>> NodeListViewModel::loadCachedNodeGroups(const AppSettings& defaults) {
  const std::optional<QByteArray> bytes = defaults.data(AppSettings::Key::nodeListCache);
  if (!bytes) return std::nullopt;
  // A list cut to NodeService::maxNodes takes well under a megabyte; anything far larger was
  // stored before lists were cut, and decoding it would cost hundreds of megabytes at every start.
  if (bytes->size() > maxCachedNodeListBytes) {
    qCWarning(lcNodes) << "ignoring the stored node list of" << bytes->size() << "bytes";
    return std::nullopt;
  }
  try {
    // A copy that cannot be decoded counts as no copy at all, so the caller needs only one
    // fallback.
    return ServerGroup::decodeList(*bytes);
  } catch (const std::exception& error) {
    qCInfo(lcNodes) << "ignoring the stored node list:" << error.what();
    return std::nullopt;
  }
}

void NodeListViewModel::saveNodeGroupsCache() {
  try {
    // If encoding throws, setData() is not reached and the previously stored list remains. The
    // list in memory is unaffected either way.
    m_defaults.setData(AppSettings::Key::nodeListCache, ServerGroup::encodeList(m_serverGroups));
  } catch (const std::exception& error) {
    qCWarning(lcNodes) << "node list not stored:" << error.what();
  }
}

void NodeListViewModel::selectServer(const Server& server) {
  // Only a pick made through here is stored. Recommendations go straight to setSelectedServer(),
  // so they never overwrite the user's choice, though with smart recommend on the next one can
  // replace it on screen.
  setSelectedServer(server);
  m_defaults.setText(AppSettings::Key::nodeSelected, selectionKey(server));
  // The latency store is keyed by hostPort(), not by the selectionKey() text stored above, so the
  // two must not be exchanged.
  if (hasAddress(server)) m_latencyStore->noteSelected(hostPort(server.ip, server.port));
  prefetchLatency(false);
}

void NodeListViewModel::selectServer(const QVariant& server) {
  // Only the id is taken from the argument. Text that is not a valid id yields a null QUuid and
  // normally ends in the warning below.
  const QUuid id = server.canConvert<Server>() ? server.value<Server>().id
                                               : QUuid(server.toMap().value(QStringLiteral("id")).toString());
  // The list's own copy, with its current latency.
  const auto it = std::find_if(m_servers.begin(), m_servers.end(), [&](const Server& s) { return s.id == id; });
  if (it == m_servers.end()) {
    qCWarning(lcNodes) << "the picked node is not in the list:" << id;
    return;
  }
  // Passes a copy, because a reference into m_servers would dangle if the list were rebuilt while
  // the selection is being announced.
  selectServer(Server(*it));
}

void NodeListViewModel::pickServer(const QVariant& server) {
  selectServer(server);
  emit serverPicked();
}

void NodeListViewModel::setSmartRecommend(bool enabled) {
  if (enabled != m_smartRecommendEnabled) {
    m_smartRecommendEnabled = enabled;
    emit smartRecommendEnabledChanged();
  }
  // Written even when the value did not change, so that a default in use becomes a stored choice.
  // Switching off leaves the current selection as it is.
  m_defaults.setBool(AppSettings::Key::nodeSmartRecommend, enabled);
  if (enabled) applySmartRecommendSelection();
}

void NodeListViewModel::applySmartRecommendSelection() {
  if (!m_smartRecommendEnabled) return;
  // Without a qualifying node the current selection stays and is not cleared.
  if (auto recommended = recommendedServer(m_serverGroups)) setSelectedServer(std::move(recommended));
}

void NodeListViewModel::toggleGroupExpansion(const QUuid& groupId) {
  const auto it = std::find_if(m_serverGroups.begin(), m_serverGroups.end(),
                               [&](const ServerGroup& group) { return group.id == groupId; });
  if (it == m_serverGroups.end()) return;
  // The flat server list does not depend on expansion, so only the group model is updated. The new
  // state reaches the stored list with the next saveNodeGroupsCache().
  it->isExpanded = !it->isExpanded;
  m_groupsModel->setGroups(m_serverGroups);
  emit serverGroupsChanged();
}

void NodeListViewModel::clearOnLogout() {
  // Logout drops the selection, the stored values and the timing state, but the groups in memory
  // stay until the next load replaces them.
  setSelectedServer(std::nullopt);
  if (!m_smartRecommendEnabled) {
    m_smartRecommendEnabled = true;
    emit smartRecommendEnabledChanged();
  }
  // With the key removed, the next start falls back to smart recommend being on, matching the
  // value set above.
  m_defaults.remove(AppSettings::Key::nodeSmartRecommend);
  m_defaults.remove(AppSettings::Key::nodeSelected);
  m_defaults.remove(AppSettings::Key::nodeListCache);
  m_latencyStore->clearAll();
  m_lastNodesFetchAt.reset();
  m_lastFullSpeedTestAt.reset();
  // Without a token refreshNodesTask() returns at once, so nothing is fetched until loadNodes() is
  // called with a new one.
  m_lastNodeToken.reset();
  m_nodeRefreshTimer.reset();
}

void NodeListViewModel::setServerGroups(std::vector<ServerGroup> groups) {
  m_serverGroups = std::move(groups);
  // m_servers holds copies in group order, so a change made to a server in one container does not
  // show in the other. Both are complete before the models and listeners are told.
  m_servers.clear();
  for (const ServerGroup& group : m_serverGroups)
    m_servers.insert(m_servers.end(), group.servers.begin(), group.servers.end());
  m_groupsModel->setGroups(m_serverGroups);
  m_serversModel->setServers(m_servers);
  emit serverGroupsChanged();
}

void NodeListViewModel::setSelectedServer(std::optional<Server> server) {
  // Servers compare by id alone: a re-measured copy of the same node still counts as a change
  // for the views, which show its latency.
  m_selectedServer = std::move(server);
  emit selectedServerChanged();
}

QVariant NodeListViewModel::selectedServerForView() const {
  return m_selectedServer ? QVariant::fromValue(*m_selectedServer) : QVariant();
}

QVariant NodeListViewModel::nodeLoadErrorForView() const {
  // Empty until a load fails, and again after the next successful one.
  return m_nodeLoadError ? QVariant(*m_nodeLoadError) : QVariant();
}
