// What the service sends, bounded: hostile replies from the fake service on loopback against the
// app's own client, node list and poster picker. Each row says what the person sees and how much
// the process may grow while it runs, measured from /proc (the peak is reset before each row); the
// processor time each row took is printed beside it.
#include "API/APIClient.h"
#include "API/AppSettings.h"
#include "API/AuthService.h"
#include "API/BundleConfiguration.h"
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/NetworkError.h"
#include "API/NodeService.h"
#include "API/UserService.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "Connection/VPNManager.h"
#include "Nodes/NodeLatencyMeasurer.h"
#include "Nodes/NodeLatencyProbe.h"
#include "Nodes/NodeListViewModel.h"
#include "Nodes/TCPPingService.h"
#include "Platform/Clock.h"
#include "Sharing/PosterCache.h"
#include "Sharing/PosterService.h"
#include "Sharing/SharePosterPickerViewModel.h"

#include "support/AwaitTask.h"
#include "support/CountingMeasurer.h"
#include "support/FakeService.h"
#include "support/HandoverPosterService.h"
#include "support/LogCapture.h"
#include "support/VPNManagerRig.h"
#include "support/WaitUntil.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Resident memory of this process in KiB, from /proc/self/status.
long statusKiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field))
      return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').first().toLong();
  }
  return -1;
}

// The processor time this process has used so far, all its threads, user and system.
double processorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The growth of the process's peak resident memory over what it held when this was made.
class PeakGrowth {
 public:
  PeakGrowth() {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    // "5" resets the peak (VmHWM) to the current resident size.
    m_reset = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    m_baseline = statusKiB("VmRSS:");
  }
  bool usable() const { return m_reset && m_baseline > 0; }
  long mebibytes() const { return (statusKiB("VmHWM:") - m_baseline) / 1024; }

 private:
  bool m_reset = false;
  long m_baseline = 0;
};

class Hostile {
 public:
  Hostile() {
    auto keychain = std::make_shared<KeychainManager>(QString::fromLatin1(KeychainManager::defaultService), backend);
    AuthService auth(client, std::make_shared<DeviceIdentity>(keychain, [] { return QStringLiteral("Test Mac"); }));
    token = QString::fromStdString(
        await(auth.login(QStringLiteral("user@example.com"), QStringLiteral("correct horse"))).token);
    await(keychain->save(KeychainManaging::Key::token, token));
  }

  // The node list's view model on the real node service and latency probes (nodes on loopback),
  // without the pause between a probe's two samples, so a whole round fits in the test; `counted`,
  // when given, counts the measurements.
  std::unique_ptr<NodeListViewModel> nodesViewModel(std::shared_ptr<CountingMeasurer>* counted = nullptr) {
    auto ping = std::make_shared<TCPPingService>();
    std::shared_ptr<NodeLatencyMeasuring> measurer =
        std::make_shared<NodeLatencyMeasurer>(std::make_shared<NodeLatencyProbe>(ping, 0.0, 1.0), 8);
    if (counted) measurer = *counted = std::make_shared<CountingMeasurer>(measurer);
    return std::make_unique<NodeListViewModel>(
        NodeListViewModel::Dependencies{.nodeService = std::make_shared<NodeService>(client),
                                        .pingService = ping,
                                        .latencyMeasurer = measurer,
                                        .latencyStore = nullptr,
                                        .defaults = settings,
                                        .clock = rig.clock,
                                        .language = [] { return AppLanguage(AppLanguage::english); }});
  }

  // A poster picker on the real poster service and a disk cache of its own, its cards 804 pixels
  // wide; `handedOver`, when given, is called as each fetch hands the picker its bytes.
  std::unique_ptr<SharePosterPickerViewModel> picker(std::function<void()> handedOver = {}) {
    auto keychain = std::make_shared<KeychainManager>(QString::fromLatin1(KeychainManager::defaultService), backend);
    const QString cache = dir.filePath(QStringLiteral("posters-%1").arg(++pickers));
    std::shared_ptr<PosterServiceProtocol> service =
        std::make_shared<PosterService>(client, std::make_shared<PosterCache>(rig.clock, cache));
    if (handedOver) service = std::make_shared<HandoverPosterService>(service, std::move(handedOver));
    return std::make_unique<SharePosterPickerViewModel>(
        SharePosterPickerViewModel::Dependencies{.service = service,
                                                 .keychain = keychain,
                                                 .analytics = nullptr,
                                                 .clock = rig.clock,
                                                 .languageProvider = [] { return AppLanguage(AppLanguage::english); },
                                                 .inviteCodeProvider = [] { return QStringLiteral("AB12"); },
                                                 .cardPixelWidth = cardPixels});
  }

  // A client like the app's, but with its own total deadline per call.
  std::shared_ptr<APIClient> clientWithDeadline(std::chrono::milliseconds total) {
    return std::make_shared<APIClient>(
        AppConfig{BundleConfiguration(QString()),
                  APIEnvironmentOverride{"hostile", service.baseURL(), service.secret()}},
        network, APIClient::defaultTransferTimeout, total);
  }

  static constexpr int cardPixels = 804;
  FakeService service;
  QNetworkAccessManager network;
  std::shared_ptr<APIClient> client = clientWithDeadline(APIClient::defaultTotalTimeout);
  int pickers = 0;
  std::shared_ptr<InMemoryKeychainBackend> backend = std::make_shared<InMemoryKeychainBackend>();
  QString token;
  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
  BasicVPNManagerRig<SystemClock> rig;
};

// What the node picker shows after a load.
QString nodePicker(const NodeListViewModel& vm) {
  if (vm.nodeLoadFailed()) return QStringLiteral("node list error: ") + vm.nodeLoadError().value_or(QString());
  return QStringLiteral("%1 nodes listed").arg(vm.servers().size());
}

// Loads the picker and brings every card to the front once, so every full image has been tried.
QString posterPicker(SharePosterPickerViewModel& picker) {
  await(picker.load());
  await(picker.select(1));
  await(picker.select(2));
  if (picker.loadFailed()) return QStringLiteral("no poster; Retry offered");
  int widest = 0;
  for (const QImage& image : picker.fullImages()) widest = std::max(widest, image.width());
  return QStringLiteral("%1 posters, %2 px wide").arg(picker.fullImages().size()).arg(widest);
}

// A one-colour JPEG picture.
QByteArray jpeg(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(40, 110, 230));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}

// A picture that is no PNG or JPEG: a vector drawing of `width` x `height` points.
QByteArray svg(int width, int height) {
  QByteArray text = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2">)")
                        .arg(width)
                        .arg(height)
                        .toUtf8();
  for (int i = 0; i < 200; ++i)
    text += QStringLiteral(R"(<circle cx="%1" cy="%2" r="40" fill="#2a6ee6" opacity="0.5"/>)")
                .arg(i * 7 % width)
                .arg(i * 13 % height)
                .toUtf8();
  return text + "</svg>";
}

// Six poster replies of the same bytes: every preview and every full image.
json posterReplies(const QByteArray& bytes) {
  return {{"path", "/invite/poster"}, {"status", 200}, {"times", 6}, {"base64", bytes.toBase64().toStdString()}};
}

// Loads the profile from a compressed reply scripted by `hostile`: how the call ends, and what the
// log says about it.
QString profileFromCompressedReply(Hostile& h, const json& hostile) {
  h.service.script({{"path", "/me"}, {"status", 200}, {"hostile", hostile}});
  // A deadline well inside the 60 s idle time-out at which a compressed bomb used to end.
  UserService users(h.clientWithDeadline(30s));
  const LogCapture log;
  QString outcome;
  try {
    await(users.getMe(h.token));
    outcome = QStringLiteral("profile shown");
  } catch (const NetworkError& error) {
    outcome = error.isTimeout() ? QStringLiteral("timed out") : QStringLiteral("network error before the deadline");
  } catch (const std::exception& error) {
    outcome = QStringLiteral("other error: ") + QString::fromUtf8(error.what());
  }
  const auto count = [&](const char* part) { return log.linesContaining(QString::fromLatin1(part)).size(); };
  return outcome +
         QStringLiteral("; %1 log line about it, %2 from Qt").arg(count("GET /me ")).arg(count("Internal problem"));
}
const QString compressedReplyEnds = QStringLiteral("network error before the deadline; 1 log line about it, 0 from Qt");

struct Row {
  const char* name;
  QString personSees;
  long peakMiB;  // growth of the peak resident memory the row may cause
  std::function<QString(Hostile&)> run;
};

TEST(HostileReplies, EveryReplyIsBoundedInSizeTimeAndWhatItShows) {
  Hostile hostile;
  const QString nodeError = QStringLiteral("node list error: ") + qtTrId("vpn.nodeLoadError");
  const Row rows[] = {
      {"a 300 MB node list that says so up front", nodeError, 16,
       [](Hostile& h) {
         h.service.script({{"path", "/endpoints"}, {"status", 200}, {"hostile", {{"zeros", 300 << 20}}}});
         auto vm = h.nodesViewModel();
         await(vm->loadNodes(h.token, true));
         return nodePicker(*vm);
       }},
      {"a 300 MB node list without a length", nodeError, 40,
       [](Hostile& h) {
         h.service.script(
             {{"path", "/endpoints"}, {"status", 200}, {"hostile", {{"zeros", 300 << 20}, {"chunked", true}}}});
         auto vm = h.nodesViewModel();
         await(vm->loadNodes(h.token, true));
         return nodePicker(*vm);
       }},
      {"eight membership replies dribbling a byte at a time while the profile loads",
       QStringLiteral("profile shown within 3 s; 8 membership loads end as network errors"), 16,
       [](Hostile& h) {
         h.service.script(
             {{"path", "/me/benefit"}, {"status", 200}, {"times", 8}, {"hostile", {{"dribble", 0.3}, {"size", 64}}}});
         // The total deadline shortened from two minutes, so the dribbling replies end within the test.
         UserService users(h.clientWithDeadline(1500ms));
         auto failures = std::make_shared<int>(0);
         const auto dribbling = [](UserService& service, QString token, std::shared_ptr<int> failed) -> QCoro::Task<> {
           try {
             co_await service.getBenefit(token);
           } catch (const NetworkError&) {
             ++*failed;
           }
         };
         std::vector<QCoro::Task<>> slow;
         for (int i = 0; i < 8; ++i) slow.push_back(dribbling(users, h.token, failures));
         QElapsedTimer elapsed;
         elapsed.start();
         const UserResponse me = await(users.getMe(h.token));
         const bool prompt = !me.uid.empty() && elapsed.elapsed() < 3000;
         // The total deadline (1.5 s here) ends every one of them, however steadily it trickles.
         const bool ended = waitUntil([&] { return *failures == 8; }, 10s);
         return QStringLiteral("profile %1; %2 membership loads end as network errors")
             .arg(prompt ? QStringLiteral("shown within 3 s") : QStringLiteral("late"))
             .arg(ended ? *failures : -1);
       }},
      {"a 1 MB gzip reply that inflates to 1 GiB", compressedReplyEnds, 32,
       [](Hostile& h) {
         return profileFromCompressedReply(h, {{"gzip_bomb", 1 << 30}});
       }},
      {"a gzip reply that inflates 17-fold to 16 MiB", compressedReplyEnds, 32,
       [](Hostile& h) {
         return profileFromCompressedReply(h, {{"gzip_runs", 16 << 20}});
       }},
      {"a node list of 100,000 nodes",
       QStringLiteral("2000 nodes listed, all measured; 2000 results, the list ordered once per batch of them"), 64,
       [](Hostile& h) {
         h.service.script({{"path", "/endpoints"}, {"status", 200}, {"hostile", {{"endpoints", 100000}}}});
         std::shared_ptr<CountingMeasurer> measurer;
         auto vm = h.nodesViewModel(&measurer);
         // Each change of the list orders it again (groups and the servers in each) for the picker.
         int orderings = 0;
         QObject::connect(vm.get(), &NodeListViewModel::serverGroupsChanged, [&] { ++orderings; });
         await(vm->loadNodes(h.token, false));  // and the full latency round that follows a load
         // Done when the work is: every measurement the load started has ended and the list shows its
         // results. The limit only keeps a hung round from holding the test; the round takes a small
         // part of it on a busy single core.
         const bool measured = waitUntil(
             [&] {
               return measurer->started() > 0 && measurer->running() == 0 &&
                      std::all_of(vm->servers().begin(), vm->servers().end(), [](const Server& s) {
                        return s.pingStatus.kind() == PingStatus::Kind::unavailable || s.pingStatus.isResult();
                      });
             },
             100s);
         // A round delivers most of its results in one pass of the event loop and the rest as the
         // last probes end, a few at a time: a few dozen orderings at most, not one per result.
         const QString ordered =
             orderings <= 50 ? QStringLiteral("once per batch of them") : QStringLiteral("%1 times").arg(orderings);
         return nodePicker(*vm) + (measured ? QStringLiteral(", all measured") : QStringLiteral(", still measuring")) +
                QStringLiteral("; %1 results, the list ordered %2").arg(measurer->results()).arg(ordered);
       }},
      {"posters of 5,600 x 5,600 pixels", QStringLiteral("no poster; Retry offered"), 24,
       [](Hostile& h) {
         h.service.script(
             {{"path", "/invite/poster"}, {"status", 200}, {"times", 6}, {"hostile", {{"png", {5600, 5600}}}}});
         auto picker = h.picker();
         return posterPicker(*picker);
       }},
      {"posters of 3,000 x 3,000 pixels, decoded while the window goes on",
       QStringLiteral("3 posters, 804 px wide; 6 of 6 shown after the window went on"), 24,
       [](Hostile& h) {
         h.service.script(
             {{"path", "/invite/poster"}, {"status", 200}, {"times", 6}, {"hostile", {{"png", {3000, 3000}}}}});
         // What the window does while a poster decodes: a timer keeps firing, and an event handed
         // over with the poster's bytes (a payment return, say) is handled before the poster shows.
         QTimer ticker;
         int ticks = 0;
         QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
         ticker.start(1);
         int ticksAtHandover = 0;
         auto handled = std::make_shared<bool>(true);
         auto picker = h.picker([&] {
           ticksAtHandover = ticks;
           handled = std::make_shared<bool>(false);
           QMetaObject::invokeMethod(
               qApp, [handled] { *handled = true; }, Qt::QueuedConnection);
         });
         int shown = 0;
         int wentOn = 0;
         QObject::connect(picker->cards(), &QAbstractItemModel::dataChanged, [&] {
           ++shown;
           if (*handled && ticks > ticksAtHandover) ++wentOn;
         });
         const QString seen = posterPicker(*picker);
         return seen + QStringLiteral("; %1 of %2 shown after the window went on").arg(wentOn).arg(shown);
       }},
      {"posters that are SVG drawings", QStringLiteral("no poster; Retry offered"), 24,
       [](Hostile& h) {
         h.service.script(posterReplies(svg(400, 700)));
         auto picker = h.picker();
         return posterPicker(*picker);
       }},
      {"posters that are JPEG pictures behind a PNG signature", QStringLiteral("no poster; Retry offered"), 24,
       [](Hostile& h) {
         h.service.script(posterReplies(QByteArrayLiteral("\x89PNG\r\n\x1a\n") + jpeg({380, 676})));
         auto picker = h.picker();
         return posterPicker(*picker);
       }},
      {"posters that are JPEG pictures", QStringLiteral("3 posters, 380 px wide"), 24,
       [](Hostile& h) {
         h.service.script(posterReplies(jpeg({380, 676})));
         auto picker = h.picker();
         return posterPicker(*picker);
       }},
      {"corrupt posters, then good ones on Retry",
       QStringLiteral("no poster; Retry offered, then 3 posters, 380 px wide"), 24,
       [](Hostile& h) {
         h.service.script(
             {{"path", "/invite/poster"}, {"status", 200}, {"times", 6}, {"hostile", {{"corrupt_png", true}}}});
         auto picker = h.picker();
         const QString first = posterPicker(*picker);
         // Nothing undecodable was kept: Retry asks the service again and gets the real posters.
         await(picker->retry());
         await(picker->select(0));
         await(picker->select(1));
         await(picker->select(2));
         int widest = 0;
         for (const QImage& image : picker->fullImages()) widest = std::max(widest, image.width());
         return first + QStringLiteral(", then %1 posters, %2 px wide").arg(picker->fullImages().size()).arg(widest);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PeakGrowth peak;
    ASSERT_TRUE(peak.usable()) << "cannot read or reset this process's peak memory";
    const double cpuBefore = processorSeconds();
    EXPECT_EQ(row.run(hostile).toStdString(), row.personSees.toStdString());
    EXPECT_LE(peak.mebibytes(), row.peakMiB);
    std::cout << "[ peak     ] " << row.name << ": +" << peak.mebibytes() << " MiB" << std::endl;
    std::cout << "[ cpu      ] " << row.name << ": " << processorSeconds() - cpuBefore << " s" << std::endl;
  }
}

}  // namespace
