// The GNOME back end against real gsettings, on a private keyfile back end (never the user's).
#include "Connection/ProxyJournal.h"
#include "Connection/SystemProxySnapshot.h"
#include "Platform/ProcessCommandRunner.h"
#include "Platform/linux/GnomeProxySettingsReader.h"
#include "Platform/linux/GnomeSystemProxy.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/JournalWriter.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary directory as settings store. The gsettings processes started
// through runner inherit the environment set in SetUp, so gset and the classes under test see the
// same private settings.
class GnomeSystemProxyTest : public testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("gsettings").isEmpty()) GTEST_SKIP() << "gsettings not installed";
    m_savedBackend = qgetenv("GSETTINGS_BACKEND");
    m_savedConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables have to be in place before the first gsettings call, the listServices probe
    // below: the keyfile back end stores its data under XDG_CONFIG_HOME.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    if (proxy.listServices().isEmpty()) GTEST_SKIP() << "org.gnome.system.proxy schema not installed";
  }
  void TearDown() override {
    qputenv("GSETTINGS_BACKEND", m_savedBackend);
    qputenv("XDG_CONFIG_HOME", m_savedConfig);
  }
  // The value is GVariant text, so a string brings its own quotes ('auto') while a number stands
  // bare (9050). The result of the command is not checked here; a failed write shows only in the
  // expectations that follow.
  void gset(const QString& schema, const QString& key, const QString& value) {
    runner.run("gsettings", {"set", schema, key, value});
  }

  QTemporaryDir m_dir;
  QByteArray m_savedBackend;
  QByteArray m_savedConfig;
  ProcessCommandRunner runner;
  GnomeSystemProxy proxy{runner};
};

TEST_F(GnomeSystemProxyTest, PointsSocksAtUsAndRestoresModeHostAndPort) {
  gset("org.gnome.system.proxy", "mode", "'auto'");
  gset("org.gnome.system.proxy.socks", "host", GnomeSystemProxy::stringLiteral("it's\\odd"));
  gset("org.gnome.system.proxy.socks", "port", "9050");
  const ProxyServiceState before = proxy.read("GNOME");
  // enabled is false although a host and a port are set, because the mode is auto and not manual.
  EXPECT_EQ(before, (ProxyServiceState{
                        .service = "GNOME", .enabled = false, .server = "it's\\odd", .port = "9050", .mode = "auto"}));

  SystemProxySnapshot snapshot(proxy, m_dir.filePath("journal.json"), [](const QString&) {});
  snapshot.pointAt(1085);
  EXPECT_EQ(proxy.read("GNOME"),
            (ProxyServiceState{
                .service = "GNOME", .enabled = true, .server = "localhost", .port = "1085", .mode = "manual"}));

  snapshot.restore();
  EXPECT_EQ(proxy.read("GNOME"), before);
}

TEST_F(GnomeSystemProxyTest, ReplaysTheJournalOfAKilledRun) {
  const ProxyServiceState before = proxy.read("GNOME");
  {
    // The snapshot goes out of scope without restore(), as in a run that was killed, so the proxy
    // still points at port 1080 and the replay has something to undo.
    SystemProxySnapshot snapshot(proxy, m_dir.filePath("journal.json"), [](const QString&) {});
    snapshot.pointAt(1080);
  }
  ASSERT_NE(proxy.read("GNOME"), before);
  rewriteWriter(m_dir.filePath("journal.json"), endedProcess());
  EXPECT_TRUE(replayProxyJournal(proxy, m_dir.filePath("journal.json")));
  EXPECT_EQ(proxy.read("GNOME"), before);
}

TEST_F(GnomeSystemProxyTest, SettingsReaderSeesManualAndAutoProxies) {
  GnomeProxySettingsReader reader(runner);
  EXPECT_EQ(reader.read(), SystemProxySettings{});
  gset("org.gnome.system.proxy", "mode", "'manual'");
  gset("org.gnome.system.proxy.https", "host", "'proxy.corp'");
  EXPECT_EQ(reader.read(), SystemProxySettings{.httpsEnabled = true});
  // The https host from the step before is still stored, yet only automatic configuration is
  // reported once the mode is auto.
  gset("org.gnome.system.proxy", "mode", "'auto'");
  EXPECT_EQ(reader.read(), SystemProxySettings{.autoConfigEnabled = true});
}

}  // namespace
