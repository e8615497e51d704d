// The tray icon as a desktop's tray host sees it: a stand-in StatusNotifierWatcher on a private bus,
// and the item's and menu's own interfaces called as a host calls them.
#include "Platform/desktop/DBusMenuExporter.h"
#include "Platform/desktop/StatusNotifierTray.h"
#include "Platform/desktop/TrayDBusTypes.h"

#include "support/DrainMainQueue.h"
#include "support/FakeNotifications.h"
#include "support/PrivateBus.h"
#include "support/RowName.h"
#include "support/WaitUntil.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <memory>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using vesk::testrows::PrintTo;

constexpr auto itemInterface = "org.kde.StatusNotifierItem";
constexpr auto menuInterface = "com.canonical.dbusmenu";

// The desktop shell's side: takes item registrations and says whether a host draws them. It answers
// on a thread of its own, as the shell does from its own process: the tray asks it synchronously.
class FakeWatcher final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

 public:
  // The object moves to its thread before it is registered, so bus calls run there and a
  // synchronous question from the tray on the test thread can be answered. The object is
  // registered before the service name: whoever sees the name appear can call the object at once.
  // If the first step fails the name is not requested, and published() stays false.
  FakeWatcher(PrivateBus& bus, const QString& connectionName, bool host)
      : m_bus(bus.connect(connectionName)), m_host(host) {
    moveToThread(&m_thread);
    m_thread.start();
    m_published = m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                       QDBusConnection::ExportScriptableContents) &&
                  m_bus.registerService(QString::fromLatin1(StatusNotifierTray::watcherService));
  }
  // Giving up the name first lets the bus announce that the watcher has gone before its object
  // disappears. The thread must have finished before m_thread is destroyed, since Qt aborts when a
  // running QThread is destroyed; hence quit() and then wait().
  ~FakeWatcher() override {
    m_bus.unregisterService(QString::fromLatin1(StatusNotifierTray::watcherService));
    m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    m_thread.quit();
    m_thread.wait();
  }

  // Tests assert this right after construction. Otherwise a failed registration would look like a
  // tray that does not register.
  bool published() const { return m_published; }
  // Read from the watcher's thread without a lock, which works because m_host is const.
  bool hostRegistered() const { return m_host; }
  // Returns a copy taken under the lock, because tests poll it from their own thread while
  // registrations are appended on the watcher's thread.
  QStringList registered() const {
    QMutexLocker lock(&m_mutex);
    return m_registered;
  }

  // Q_SCRIPTABLE puts this method on the bus, as the object is registered with
  // ExportScriptableContents. Duplicates are kept, so a repeated registration shows up in the
  // list.
  Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) {
    QMutexLocker lock(&m_mutex);
    m_registered.append(service);
  }

 private:
  QDBusConnection m_bus;
  const bool m_host;
  bool m_published = false;
  QThread m_thread;
  mutable QMutex m_mutex;
  QStringList m_registered;
};

// The host's side: calls the item and its menu, and keeps the signals they send.
class TrayHost final : public QObject {
  Q_OBJECT

 public:
  // The host has a connection of its own, so its calls go through the daemon as those of another
  // process would.
  TrayHost(PrivateBus& bus, QString service)
      : m_bus(bus.connect(QStringLiteral("host"))), m_service(std::move(service)) {}

  // Sends one method call and waits up to ten seconds for the reply. On a timeout it returns a
  // default message without arguments, so callers have to check the arguments before they read
  // them.
  QDBusMessage call(const char* path, const char* interface, const QString& method,
                    const QVariantList& arguments = {}) {
    auto message =
        QDBusMessage::createMethodCall(m_service, QString::fromLatin1(path), QString::fromLatin1(interface), method);
    message.setArguments(arguments);
    // Asynchronous: the tray answers on this very thread, while the wait runs its events.
    QDBusPendingCall pending = m_bus.asyncCall(message);
    if (!waitUntil([&] { return pending.isFinished(); }, 10s)) return {};
    return pending.reply();
  }
  // The Get method wraps its answer in a D-Bus variant, which is unwrapped here so tests can
  // compare plain values. A reply without arguments gives an invalid QVariant, which then fails
  // the comparison in the test.
  QVariant property(const char* path, const char* interface, const QString& name) {
    const QDBusMessage reply =
        call(path, "org.freedesktop.DBus.Properties", QStringLiteral("Get"), {QString::fromLatin1(interface), name});
    return reply.arguments().isEmpty() ? QVariant() : qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
  }
  // The C++ types decide the signature of the call, here isvu: item id, event name, data and
  // timestamp. A plain 0 in place of 0u would be sent as a signed integer and change that
  // signature.
  QDBusMessage menuEvent(int id, const QString& eventId) {
    return call(StatusNotifierTray::menuPath, menuInterface, QStringLiteral("Event"),
                {id, eventId, QVariant::fromValue(QDBusVariant(QString())), 0u});
  }
  // Asks for the tree from the root item 0, to unlimited depth (-1) and with no filter on property
  // names. The reply holds the revision and then the root item. With another number of arguments
  // the result is an empty item and *revision keeps its old value, though *signature is already
  // set.
  DBusMenuLayoutItem layout(QString* signature = nullptr, uint* revision = nullptr) {
    const QDBusMessage reply =
        call(StatusNotifierTray::menuPath, menuInterface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    if (signature) *signature = reply.signature();
    if (reply.arguments().size() != 2) return {};
    if (revision) *revision = reply.arguments().at(0).toUInt();
    return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1));
  }

  // Call this before the change under test, since signals sent earlier are not kept. Signals from
  // all the subscriptions land in the one slot below, and signalsNamed() sorts them out again.
  void listen(const char* path, const char* interface, const char* name) {
    m_bus.connect(m_service, QString::fromLatin1(path), QString::fromLatin1(interface), QString::fromLatin1(name), this,
                  SLOT(received(QDBusMessage)));
    // A round trip to the daemon after the match rule: the daemon has it before the tray sends.
    m_bus.interface()->isServiceRegistered(m_service);
  }
  // Matches by member name alone, ignoring path and interface, and keeps the order of arrival.
  QList<QDBusMessage> signalsNamed(const QString& name) const {
    QList<QDBusMessage> found;
    for (const QDBusMessage& message : m_signals)
      if (message.member() == name) found.append(message);
    return found;
  }

 private slots:
  // Runs on the test's thread while it processes events, the same thread that reads the list, so
  // m_signals needs no lock.
  void received(const QDBusMessage& message) { m_signals.append(message); }

 private:
  QDBusConnection m_bus;
  QString m_service;
  QList<QDBusMessage> m_signals;
};

// Puts a tray, a host and click counters on one private bus. The tray is given a function that
// opens its connection, and the lambdas capture this, so a rig must stay where it was built.
struct TrayRig {
  TrayRig() : tray([this] { return bus.connect(QStringLiteral("tray")); }, QStringLiteral(TRAY_ICON_SVG)) {}

  // The host is created after tray.show() because it is aimed at the tray's service name. The two
  // actions just count, which lets tests tell from opens and quits what a click did.
  void show(const SystemTray::Texts& texts = {QStringLiteral("Not connected"), QStringLiteral("Open"),
                                              QStringLiteral("Quit")}) {
    tray.show(texts, {[this] { ++opens; }, [this] { ++quits; }});
    host = std::make_unique<TrayHost>(bus, tray.serviceName());
  }

  // The bus is declared first so that it is running before the tray is built and outlives both the
  // tray and the host.
  PrivateBus bus;
  StatusNotifierTray tray;
  std::unique_ptr<TrayHost> host;
  int opens = 0;
  int quits = 0;
};

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper function it
// would leave the helper and the test would go on.
#define SKIP_WITHOUT_BUS(rig) \
  if (!(rig).bus.running()) GTEST_SKIP() << "dbus-daemon is not installed"

TEST(StatusNotifierTrayTest, RegistersWhenShownAndAgainWithEachNewWatcher) {
  TrayRig rig;
  SKIP_WITHOUT_BUS(rig);
  // The watcher is on the bus before the tray is shown, so this first part covers registration
  // with a watcher that is already there.
  auto watcher = std::make_unique<FakeWatcher>(rig.bus, QStringLiteral("shell"), true);
  ASSERT_TRUE(watcher->published());
  rig.show();

  const QString service = rig.tray.serviceName();
  // The expected name has the process id in place of %1, followed by a number.
  EXPECT_TRUE(QRegularExpression(
                  QStringLiteral("^org\\.kde\\.StatusNotifierItem-%1-\\d+$").arg(QCoreApplication::applicationPid()))
                  .match(service)
                  .hasMatch())
      << service.toStdString();
  // The registration is recorded on the watcher's thread, so the test polls for it instead of
  // reading once.
  ASSERT_TRUE(waitUntil([&] { return watcher->registered() == QStringList{service}; }, 10s));

  // What a host reads before it draws the item.
  EXPECT_EQ(rig.host->property(StatusNotifierTray::itemPath, itemInterface, QStringLiteral("Category")),
            QStringLiteral("ApplicationStatus"));
  EXPECT_EQ(rig.host->property(StatusNotifierTray::itemPath, itemInterface, QStringLiteral("Status")),
            QStringLiteral("Active"));
  EXPECT_EQ(rig.host->property(StatusNotifierTray::itemPath, itemInterface, QStringLiteral("Title")),
            QGuiApplication::applicationDisplayName());
  EXPECT_EQ(rig.host->property(StatusNotifierTray::itemPath, itemInterface, QStringLiteral("ItemIsMenu")), false);
  // The item names its menu by object path, and this is how a host finds it. The path must be the
  // one the menu calls in these tests use.
  EXPECT_EQ(qvariant_cast<QDBusObjectPath>(
                rig.host->property(StatusNotifierTray::itemPath, itemInterface, QStringLiteral("Menu")))
                .path(),
            QString::fromLatin1(StatusNotifierTray::menuPath));
  EXPECT_EQ(rig.host->property(StatusNotifierTray::menuPath, menuInterface, QStringLiteral("Version")), 3u);

  // The shell restarts: its new watcher knows nothing of the item until told again.
  watcher.reset();
  // The old watcher was destroyed first and gave up the name. The new one starts with an empty
  // list, so finding the service there proves a fresh registration and not a leftover.
  watcher = std::make_unique<FakeWatcher>(rig.bus, QStringLiteral("restarted shell"), true);
  ASSERT_TRUE(watcher->published());
  EXPECT_TRUE(waitUntil([&] { return watcher->registered() == QStringList{service}; }, 10s));
}

enum class Desktop { noBus, noWatcher, watcherWithoutHost, watcherWithHost };
struct AvailabilityRow {
  const char* name;
  Desktop desktop;
  bool available;
};

class StatusNotifierTrayAvailabilityTest : public testing::TestWithParam<AvailabilityRow> {};

// The watcher, if the row has one, is published before the tray is asked. A watcher alone is not
// enough: it must also report a registered host.
TEST_P(StatusNotifierTrayAvailabilityTest, TrayIsThereOnlyWhereAHostDrawsIt) {
  const AvailabilityRow& row = GetParam();
  PrivateBus bus;
  if (!bus.running()) GTEST_SKIP() << "dbus-daemon is not installed";
  std::unique_ptr<FakeWatcher> watcher;
  if (row.desktop == Desktop::watcherWithoutHost || row.desktop == Desktop::watcherWithHost) {
    watcher = std::make_unique<FakeWatcher>(bus, QStringLiteral("shell"), row.desktop == Desktop::watcherWithHost);
    ASSERT_TRUE(watcher->published());
  }
  QTemporaryDir nowhere;
  // The lambda stands in for the session bus. For the row without a bus it points at a socket
  // inside an empty temporary directory, so connecting fails without touching the real session.
  StatusNotifierTray tray([&] {
    return row.desktop == Desktop::noBus
               ? QDBusConnection::connectToBus(QStringLiteral("unix:path=%1/no-bus").arg(nowhere.path()),
                                               QStringLiteral("no bus"))
               : bus.connect(QStringLiteral("tray"));
  });
  EXPECT_EQ(tray.isAvailable(), row.available);
  if (row.desktop == Desktop::noBus) {
    // Without a bus there is nobody to deliver to, and notify() has to report that instead of
    // claiming success.
    EXPECT_FALSE(tray.notify(QStringLiteral("title"), QStringLiteral("body")));
    // Qt keeps connections in a process-wide table by name, so the failed one is removed here.
    QDBusConnection::disconnectFromBus(QStringLiteral("no bus"));
  }
}

// The row names become part of the test names, where googletest accepts just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, StatusNotifierTrayAvailabilityTest,
                         testing::Values(AvailabilityRow{"no_session_bus", Desktop::noBus, false},
                                         AvailabilityRow{"no_watcher", Desktop::noWatcher, false},
                                         AvailabilityRow{"watcher_without_host", Desktop::watcherWithoutHost, false},
                                         AvailabilityRow{"watcher_with_host", Desktop::watcherWithHost, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusNotifierTrayTest, MenuHasTheStateASeparatorOpenAndQuitWithUnderscoresKept) {
  TrayRig rig;
  SKIP_WITHOUT_BUS(rig);
  rig.show({QStringLiteral("Not_connected"), QStringLiteral("Open_Tivolan"), QStringLiteral("Quit")});

  QString signature;
  const DBusMenuLayoutItem root = rig.host->layout(&signature);
  // The signature reads: revision, then an item made of its id, a property map and its children as
  // variants. Hosts decode the reply by exactly this shape.
  EXPECT_EQ(signature, QStringLiteral("u(ia{sv}av)"));
  ASSERT_EQ(root.children.size(), 4);
  const auto& state = root.children.at(0);
  const auto& separator = root.children.at(1);
  const auto& open = root.children.at(2);
  const auto& quit = root.children.at(3);
  // In menu labels a single underscore marks the access key, so a literal one is doubled:
  // "Not_connected" is sent as "Not__connected".
  EXPECT_EQ(state.properties.value(QStringLiteral("label")), QStringLiteral("Not__connected"));
  // The state line is there to be read, so it is disabled.
  EXPECT_EQ(state.properties.value(QStringLiteral("enabled")), false);
  EXPECT_EQ(separator.properties.value(QStringLiteral("type")), QStringLiteral("separator"));
  EXPECT_FALSE(separator.properties.contains(QStringLiteral("label")));
  EXPECT_EQ(open.properties.value(QStringLiteral("label")), QStringLiteral("Open__Tivolan"));
  // Not compared with true, because the property may be left out: an item without "enabled" counts
  // as enabled, and a missing value reads as an invalid QVariant, which differs from false.
  EXPECT_NE(open.properties.value(QStringLiteral("enabled")), false);
  EXPECT_EQ(quit.properties.value(QStringLiteral("label")), QStringLiteral("Quit"));
  EXPECT_NE(quit.properties.value(QStringLiteral("enabled")), false);
  // Each item on its own, as hosts ask before drawing one.
  const QDBusMessage label = rig.host->call(StatusNotifierTray::menuPath, menuInterface, QStringLiteral("GetProperty"),
                                            {open.id, QStringLiteral("label")});
  ASSERT_EQ(label.arguments().size(), 1);
  // The doubling must hold on this route too, or a host that asks for single properties would show
  // another label than one that reads the layout.
  EXPECT_EQ(qvariant_cast<QDBusVariant>(label.arguments().first()).variant(), QStringLiteral("Open__Tivolan"));
}

enum class Call { menuEvent, eventGroup, activate, secondaryActivate };
// opens and quits are what the row's own action should cause; the extra open that the test sends
// afterwards is not included.
struct ClickRow {
  const char* name;
  Call call;
  int id;
  const char* eventId;
  int opens;
  int quits;
};

class StatusNotifierTrayClickTest : public testing::TestWithParam<ClickRow> {};

TEST_P(StatusNotifierTrayClickTest, OnlyOpenQuitAndAPlainClickDoAnything) {
  const ClickRow& row = GetParam();
  TrayRig rig;
  SKIP_WITHOUT_BUS(rig);
  rig.show();

  const QString eventId = QString::fromLatin1(row.eventId);
  switch (row.call) {
    case Call::menuEvent: rig.host->menuEvent(row.id, eventId); break;
    case Call::eventGroup: {
      // EventGroup takes a list of events, so a host can send several at once. One entry is enough
      // to show that they reach the same action as a single Event.
      const DBusMenuEvents events{{row.id, eventId, QDBusVariant(QString()), 0}};
      rig.host->call(StatusNotifierTray::menuPath, menuInterface, QStringLiteral("EventGroup"),
                     {QVariant::fromValue(events)});
      break;
    }
    case Call::activate:
      rig.host->call(StatusNotifierTray::itemPath, itemInterface, QStringLiteral("Activate"), {10, 20});
      break;
    case Call::secondaryActivate:
      rig.host->call(StatusNotifierTray::itemPath, itemInterface, QStringLiteral("SecondaryActivate"), {10, 20});
      break;
  }
  // Actions run in the order they came: once this later open has run, the row's own has too.
  rig.host->menuEvent(DBusMenuExporter::openItem, QStringLiteral("clicked"));
  // For open_clicked the wait is for 1 + 1 = 2 opens, for a middle click 0 + 1 = 1. The >= ends
  // the wait even if too many opens came; the exact comparison below then catches them.
  ASSERT_TRUE(waitUntil([&] { return rig.opens >= row.opens + 1; }, 10s));
  // Runs what is still queued, so that a late surplus action is counted before the exact checks.
  drainMainQueue();
  EXPECT_EQ(rig.opens, row.opens + 1);
  EXPECT_EQ(rig.quits, row.quits);
}

// The last four rows expect nothing to happen: a middle click, the state line, an id the menu does
// not have, and an event other than "clicked". The id 0 and the empty event name in the icon rows
// are unused, as those calls send coordinates instead.
INSTANTIATE_TEST_SUITE_P(
    Rows, StatusNotifierTrayClickTest,
    testing::Values(ClickRow{"open_clicked", Call::menuEvent, DBusMenuExporter::openItem, "clicked", 1, 0},
                    ClickRow{"quit_clicked", Call::menuEvent, DBusMenuExporter::quitItem, "clicked", 0, 1},
                    ClickRow{"quit_clicked_in_a_group", Call::eventGroup, DBusMenuExporter::quitItem, "clicked", 0, 1},
                    ClickRow{"plain_click_on_the_icon", Call::activate, 0, "", 1, 0},
                    ClickRow{"middle_click_on_the_icon", Call::secondaryActivate, 0, "", 0, 0},
                    ClickRow{"state_item_clicked", Call::menuEvent, DBusMenuExporter::stateItem, "clicked", 0, 0},
                    ClickRow{"unknown_item_clicked", Call::menuEvent, 99, "clicked", 0, 0},
                    ClickRow{"quit_hovered", Call::menuEvent, DBusMenuExporter::quitItem, "hovered", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusNotifierTrayTest, UpdateChangesLabelsAndToolTipAndTellsTheHost) {
  TrayRig rig;
  SKIP_WITHOUT_BUS(rig);
  rig.show();
  uint revisionBefore = 0;
  // The revision is read before the update to have something to compare with afterwards.
  rig.host->layout(nullptr, &revisionBefore);
  rig.host->listen(StatusNotifierTray::menuPath, menuInterface, "LayoutUpdated");
  rig.host->listen(StatusNotifierTray::menuPath, menuInterface, "ItemsPropertiesUpdated");
  rig.host->listen(StatusNotifierTray::itemPath, itemInterface, "NewToolTip");

  // The state and open texts change while "Quit" stays the same, which lets the test see whether
  // an unchanged item is sent too.
  rig.tray.update({QStringLiteral("Connected"), QStringLiteral("Open_"), QStringLiteral("Quit")});
  // The three signals are separate messages, so the test waits until it has one of each before
  // looking inside.
  ASSERT_TRUE(waitUntil(
      [&] {
        return !rig.host->signalsNamed(QStringLiteral("LayoutUpdated")).isEmpty() &&
               !rig.host->signalsNamed(QStringLiteral("ItemsPropertiesUpdated")).isEmpty() &&
               !rig.host->signalsNamed(QStringLiteral("NewToolTip")).isEmpty();
      },
      10s));

  const QDBusMessage changed = rig.host->signalsNamed(QStringLiteral("ItemsPropertiesUpdated")).first();
  // Two arrays: items with changed properties, then items with the names of removed ones. The
  // first is decoded below.
  EXPECT_EQ(changed.signature(), QStringLiteral("a(ia{sv})a(ias)"));
  QMap<int, QVariant> labels;
  for (const auto& item : qdbus_cast<DBusMenuItemPropertiesList>(changed.arguments().at(0)))
    labels.insert(item.id, item.properties.value(QStringLiteral("label")));
  // The quit label stayed as it was: only what changed is sent.
  const QMap<int, QVariant> expected{{DBusMenuExporter::stateItem, QStringLiteral("Connected")},
                                     {DBusMenuExporter::openItem, QStringLiteral("Open__")}};
  EXPECT_EQ(labels, expected);

  uint revisionAfter = 0;
  const DBusMenuLayoutItem root = rig.host->layout(nullptr, &revisionAfter);
  // Hosts use the revision to notice a newer layout. The test asks for a higher number, not for a
  // step of exactly one.
  EXPECT_GT(revisionAfter, revisionBefore);
  ASSERT_EQ(root.children.size(), 4);
  EXPECT_EQ(root.children.at(0).properties.value(QStringLiteral("label")), QStringLiteral("Connected"));
  EXPECT_EQ(root.children.at(2).properties.value(QStringLiteral("label")), QStringLiteral("Open__"));

  const auto toolTip = qdbus_cast<TrayToolTip>(
      rig.host->property(StatusNotifierTray::itemPath, itemInterface, QStringLiteral("ToolTip")));
  EXPECT_EQ(toolTip.title, QGuiApplication::applicationDisplayName() + QStringLiteral(" · Connected"));
}

TEST(StatusNotifierTrayTest, IconTravelsAsArgbPixelsInNetworkOrderAtEachSize) {
  TrayRig rig;
  SKIP_WITHOUT_BUS(rig);
  rig.show();
  const QVariant value = rig.host->property(StatusNotifierTray::itemPath, itemInterface, QStringLiteral("IconPixmap"));
  // An array of structs arrives undecoded, as a QDBusArgument, so its signature can be checked
  // before qdbus_cast takes it apart.
  ASSERT_TRUE(value.canConvert<QDBusArgument>());
  EXPECT_EQ(value.value<QDBusArgument>().currentSignature(), QStringLiteral("a(iiay)"));
  const auto pixmaps = qdbus_cast<TrayIconPixmaps>(value);

  QList<int> sides;
  for (const TrayIconPixmap& pixmap : pixmaps) {
    sides.append(pixmap.width);
    EXPECT_EQ(pixmap.height, pixmap.width);
    // Four bytes a pixel: a 22 by 22 icon must have 1936 bytes. It is an assertion because pixel()
    // below reads the buffer by offset without a bounds check.
    ASSERT_EQ(pixmap.argb.size(), pixmap.width * pixmap.height * 4);
    const auto pixel = [&](int x, int y) {
      // Rows follow one another without padding: in the 22 pixel icon, pixel (11, 9) starts at
      // byte (9 * 22 + 11) * 4 = 836. The cast to uchar matters, as a signed char would turn 0xFF
      // into -1.
      const auto* bytes = reinterpret_cast<const uchar*>(pixmap.argb.constData()) + (y * pixmap.width + x) * 4;
      return std::array<int, 4>{bytes[0], bytes[1], bytes[2], bytes[3]};
    };
    // The logo's rounded corner is clear; its face (#FFEAC7) is opaque, alpha first.
    EXPECT_EQ(pixel(0, 0)[0], 0) << pixmap.width;
    // The sampled row scales with the icon, in whole numbers: 22 * 100 / 240 gives 9 and 64 * 100
    // / 240 gives 26. The tolerance of 8 on the colours leaves room for small rendering
    // differences, while alpha must be exact.
    const auto face = pixel(pixmap.width / 2, pixmap.height * 100 / 240);
    EXPECT_EQ(face[0], 0xFF) << pixmap.width;
    EXPECT_NEAR(face[1], 0xFF, 8) << pixmap.width;
    EXPECT_NEAR(face[2], 0xEA, 8) << pixmap.width;
    EXPECT_NEAR(face[3], 0xC7, 8) << pixmap.width;
  }
  // Comparing the lists also fixes the order, smallest icon first, and rejects a missing or
  // additional size.
  EXPECT_EQ(sides, (QList<int>{22, 32, 48, 64}));
}

TEST(StatusNotifierTrayTest, NotificationReachesTheDesktopsService) {
  TrayRig rig;
  SKIP_WITHOUT_BUS(rig);
  // With no tray host, as on plain GNOME: the notification is all the desktop gets.
  EXPECT_FALSE(rig.tray.isAvailable());
  // Nothing on the private bus offers notifications yet, so the call must report failure.
  EXPECT_FALSE(rig.tray.notify(QStringLiteral("Still connected"), QStringLiteral("The proxy stays on.")));

  FakeNotifications notifications(rig.bus);
  ASSERT_TRUE(notifications.published());
  // The same tray succeeds once the service exists, so the earlier failure is not remembered. It
  // still has no tray host, which shows that notify() does not depend on isAvailable().
  EXPECT_TRUE(rig.tray.notify(QStringLiteral("Still connected"), QStringLiteral("The proxy stays on.")));
  // notify() returning true does not mean the fake has recorded the message yet, and first() needs
  // a list that is not empty.
  ASSERT_TRUE(waitUntil([&] { return !notifications.shown.isEmpty(); }, 10s));
  EXPECT_EQ(notifications.shown.first(),
            (QStringList{QGuiApplication::applicationDisplayName(), QStringLiteral("Still connected"),
                         QStringLiteral("The proxy stays on.")}));
}

}  // namespace

#include "StatusNotifierTrayTest.moc"
