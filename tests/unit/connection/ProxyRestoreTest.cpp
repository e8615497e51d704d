// Putting the system proxy back when the desktop's settings tool misbehaves: it stores nothing and
// still exits 0, it takes some keys and not others, it hangs on one key, or the app is killed between
// two keys. Whatever happens, the journal stays until the settings read back as the user's own, and a
// later restore or start puts them back.
#include "Common/PrivateFiles.h"
#include "Connection/ProxyJournal.h"
#include "Connection/SystemProxySnapshot.h"
#include "Connection/VeskProcessError.h"
#include "Platform/InstanceLock.h"
#include "Platform/fake/FakeCommandRunner.h"
#include "Platform/linux/GnomeSystemProxy.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/FakeGSettings.h"
#include "support/JournalWriter.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ProxyRestoreTest : public testing::Test {
 protected:
  QString journalPath() const { return m_dir.filePath("state/proxy-journal.json"); }
  std::unique_ptr<SystemProxySnapshot> newSnapshot() {
    return std::make_unique<SystemProxySnapshot>(proxy, journalPath(), [this](const QString& l) { logLines << l; });
  }
  // The app ends here, however it ends: nothing of it runs any more, and its journal names a process
  // that is gone, as a killed app's does at the next start.
  void appKilled(std::unique_ptr<SystemProxySnapshot>& snapshot) {
    snapshot.reset();
    if (QFile::exists(journalPath())) rewriteWriter(journalPath(), endedProcess());
  }

  QTemporaryDir m_dir;
  FakeCommandRunner runner;
  FakeGSettings gsettings{runner};
  GnomeSystemProxy proxy{runner};
  const std::map<QString, QString> before = gsettings.values();
  QStringList logLines;
};

struct DisconnectRow {
  const char* name;
  std::function<void(FakeGSettings&)> fault;  // what the tool does from the disconnect on
  bool restored;
};
void PrintTo(const DisconnectRow& row, std::ostream* os) { *os << row.name; }

class RestoreAtDisconnect : public ProxyRestoreTest, public testing::WithParamInterface<DisconnectRow> {};

// A restore is done when the settings read back as the user's; until then the journal and the
// snapshot stay, one log line names the service, and the next try puts the settings back.
TEST_P(RestoreAtDisconnect, KeepsTheJournalUntilTheSettingsReadBack) {
  auto snapshot = newSnapshot();
  snapshot->pointAt(1080);
  ASSERT_EQ(gsettings.value(FakeGSettings::proxyMode), "'manual'");
  GetParam().fault(gsettings);

  LogCapture log;
  EXPECT_EQ(snapshot->restore(), GetParam().restored);
  if (GetParam().restored) {
    EXPECT_EQ(gsettings.values(), before);
    EXPECT_FALSE(QFile::exists(journalPath()));
    return;
  }
  EXPECT_TRUE(QFile::exists(journalPath()));
  EXPECT_TRUE(snapshot->hasPending());
  const QStringList warnings = log.linesContaining("the SOCKS proxy of service GNOME");
  ASSERT_EQ(warnings.size(), 1) << log.lines().join('\n').toStdString();
  EXPECT_TRUE(warnings[0].contains(journalPath())) << warnings[0].toStdString();

  // The next stop (or quit) tries again, with a tool that works by then.
  gsettings.heal();
  EXPECT_TRUE(snapshot->retryPending());
  EXPECT_EQ(gsettings.values(), before);
  EXPECT_FALSE(QFile::exists(journalPath()));
  EXPECT_FALSE(snapshot->hasPending());
}

INSTANTIATE_TEST_SUITE_P(
    Tool, RestoreAtDisconnect,
    testing::Values(DisconnectRow{"took", [](FakeGSettings&) {}, true},
                    DisconnectRow{"stored_nothing", [](FakeGSettings& g) { g.storeNothing(true); }, false},
                    DisconnectRow{"took_one_key", [](FakeGSettings& g) { g.storeNothingAfter(1); }, false},
                    DisconnectRow{"took_two_keys", [](FakeGSettings& g) { g.storeNothingAfter(2); }, false},
                    DisconnectRow{"hung_setting_the_port",
                                  [](FakeGSettings& g) { g.hangOn("set org.gnome.system.proxy.socks port"); }, false},
                    DisconnectRow{"hung_reading_the_host",
                                  [](FakeGSettings& g) { g.hangOn("get org.gnome.system.proxy.socks host"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct KillRow {
  const char* name;
  bool duringConnect;  // else during the disconnect
  int setsBeforeTheKill;
};
void PrintTo(const KillRow& row, std::ostream* os) { *os << row.name; }

class KilledBetweenKeys : public ProxyRestoreTest, public testing::WithParamInterface<KillRow> {};

// The app is killed between two of the three keys, as it changes them or puts them back: the next
// start judges each key on its own against the journal and puts the user's settings back.
TEST_P(KilledBetweenKeys, TheNextStartPutsTheSettingsBack) {
  auto snapshot = newSnapshot();
  if (GetParam().duringConnect) {
    gsettings.killAfterSets(GetParam().setsBeforeTheKill);
    EXPECT_THROW(snapshot->pointAt(1080), VeskProcessError);
  } else {
    snapshot->pointAt(1080);
    gsettings.killAfterSets(GetParam().setsBeforeTheKill);
    snapshot->restore();
  }
  appKilled(snapshot);
  ASSERT_NE(gsettings.values(), before) << "the kill left a key of ours";
  ASSERT_TRUE(QFile::exists(journalPath()));

  gsettings.heal();
  EXPECT_TRUE(replayProxyJournal(proxy, journalPath()));
  EXPECT_EQ(gsettings.values(), before);
  EXPECT_FALSE(QFile::exists(journalPath()));
}

INSTANTIATE_TEST_SUITE_P(Kill, KilledBetweenKeys,
                         testing::Values(KillRow{"connect_after_the_host", true, 1},
                                         KillRow{"connect_after_host_and_port", true, 2},
                                         KillRow{"disconnect_after_the_mode", false, 1},
                                         KillRow{"disconnect_after_mode_and_host", false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A start-up replay that the tool does not take keeps the journal for the start after it.
TEST_F(ProxyRestoreTest, AReplayTheToolDidNotTakeKeepsTheJournal) {
  auto snapshot = newSnapshot();
  snapshot->pointAt(1080);
  appKilled(snapshot);
  const std::map<QString, QString> connected = gsettings.values();

  gsettings.storeNothing(true);
  EXPECT_TRUE(replayProxyJournal(proxy, journalPath()));
  EXPECT_EQ(gsettings.values(), connected);
  EXPECT_TRUE(QFile::exists(journalPath()));

  gsettings.heal();
  EXPECT_TRUE(replayProxyJournal(proxy, journalPath()));
  EXPECT_EQ(gsettings.values(), before);
  EXPECT_FALSE(QFile::exists(journalPath()));
}

// A connect whose port never takes (the tool hangs on it and is given up) does not switch the proxy
// on towards a half-made address, and the restore that follows puts the host back too.
TEST_F(ProxyRestoreTest, AConnectWhosePortHangsLeavesTheUserSettings) {
  auto snapshot = newSnapshot();
  gsettings.hangOn("set org.gnome.system.proxy.socks port");
  try {
    snapshot->pointAt(1080);
    FAIL() << "expected proxySetupFailed";
  } catch (const VeskProcessError& e) {
    EXPECT_EQ(e.kind(), VeskProcessError::Kind::proxySetupFailed);
    EXPECT_TRUE(e.localizedDescription().contains("shell error: timed out")) << e.localizedDescription().toStdString();
  }
  EXPECT_FALSE(runner.callKeys().contains("gsettings set org.gnome.system.proxy mode 'manual'"));
  EXPECT_EQ(gsettings.values(), before);
  EXPECT_FALSE(QFile::exists(journalPath()));
}

// A change the tool took without a word but did not store is no change: the connect fails instead
// of going on with a proxy that points at nothing of ours.
TEST_F(ProxyRestoreTest, AConnectTheToolDidNotStoreFailsAndLeavesNoJournal) {
  auto snapshot = newSnapshot();
  gsettings.storeNothing(true, true);
  EXPECT_THROW(snapshot->pointAt(1080), VeskProcessError);
  EXPECT_EQ(gsettings.values(), before);
  EXPECT_FALSE(QFile::exists(journalPath()));
}

// The user's own change made while connected is theirs: a restore leaves the whole service alone
// when its address was pointed elsewhere, and leaves the switch alone when only that was changed.
TEST_F(ProxyRestoreTest, WhatTheUserChangedMeanwhileStays) {
  auto snapshot = newSnapshot();
  snapshot->pointAt(1080);
  gsettings.put(FakeGSettings::socksHost, "'their.proxy'");
  EXPECT_TRUE(snapshot->restore());
  EXPECT_EQ(gsettings.value(FakeGSettings::socksHost), "'their.proxy'");
  EXPECT_EQ(gsettings.value(FakeGSettings::proxyMode), "'manual'");

  gsettings.put(FakeGSettings::socksHost, "'user.socks'");
  gsettings.put(FakeGSettings::socksPort, "1085");
  gsettings.put(FakeGSettings::proxyMode, "'none'");
  snapshot->pointAt(1081);
  gsettings.put(FakeGSettings::proxyMode, "'auto'");
  EXPECT_TRUE(snapshot->restore());
  EXPECT_EQ(gsettings.value(FakeGSettings::proxyMode), "'auto'");
  EXPECT_EQ(gsettings.value(FakeGSettings::socksHost), "'user.socks'");
  EXPECT_EQ(gsettings.value(FakeGSettings::socksPort), "1085");
}

// A second app started while the first was connected, then the first was killed: the first one's
// journal holds the user's own settings, and the proxy as it is points at the dead core. The connect
// puts the user's settings back first, and its own record is theirs, never the dead port.
TEST_F(ProxyRestoreTest, ADeadWritersJournalIsReplayedBeforeTheProxyIsPointed) {
  auto first = newSnapshot();
  first->pointAt(1080);
  appKilled(first);

  auto second = newSnapshot();
  second->pointAt(1081);
  const auto record = ProxyJournal(journalPath()).load();
  ASSERT_TRUE(record);
  ASSERT_EQ(record->services.size(), 1);
  EXPECT_EQ(record->services[0].server, "user.socks");
  EXPECT_EQ(record->services[0].mode, "none");
  EXPECT_TRUE(second->restore());
  EXPECT_EQ(gsettings.values(), before);
  EXPECT_FALSE(QFile::exists(journalPath()));
}

// The same when that journal cannot be put back at the connect (the tool stores nothing then): its
// recorded settings stay the record, and a key still at the dead core's port counts as ours.
TEST_F(ProxyRestoreTest, ADeadWritersJournalThatCannotBePutBackStaysTheRecord) {
  auto first = newSnapshot();
  first->pointAt(1080);
  appKilled(first);

  auto second = newSnapshot();
  gsettings.storeNothing(true);
  EXPECT_THROW(second->pointAt(1081), VeskProcessError);
  const auto record = ProxyJournal(journalPath()).load();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->services.value(0).server, "user.socks");
  EXPECT_EQ(record->port, 1081);
  EXPECT_EQ(record->formerPorts, QList<int>{1080});

  gsettings.heal();
  EXPECT_TRUE(second->retryPending());
  EXPECT_EQ(gsettings.values(), before);
  EXPECT_FALSE(QFile::exists(journalPath()));
}

// Two apps cannot both journal: while one holds the journal's lock (its owner check, write and
// change are one step), another one's connect touches nothing.
TEST_F(ProxyRestoreTest, AConnectWhileAnotherProcessHoldsTheJournalLockTouchesNothing) {
  ASSERT_TRUE(PrivateFiles::makeFolder(m_dir.filePath("state")));
  const QString lockPath = ProxyJournal(journalPath()).lockPath();
  // flock(1) holds the lock for as long as its cat runs.
  QProcess holder;
  holder.start("flock", {lockPath, "cat"});
  ASSERT_TRUE(holder.waitForStarted(5000));
  ASSERT_TRUE(waitUntil([&] { return InstanceLock(lockPath).tryLock() == InstanceLock::Result::heldByAnother; }));

  auto snapshot = newSnapshot();
  try {
    snapshot->pointAt(1080);
    FAIL() << "expected a refusal";
  } catch (const VeskProcessError& e) {
    EXPECT_EQ(e.refusal(), VeskProcessError::Refusal::proxyHeldByAnotherInstance);
  }
  EXPECT_EQ(gsettings.values(), before);
  EXPECT_FALSE(QFile::exists(journalPath()));
  holder.closeWriteChannel();
  EXPECT_TRUE(holder.waitForFinished(5000));

  snapshot->pointAt(1080);
  EXPECT_TRUE(snapshot->restore());
  EXPECT_EQ(gsettings.values(), before);
}

}  // namespace
