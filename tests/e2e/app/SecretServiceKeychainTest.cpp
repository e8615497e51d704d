// Runs against a real Secret Service; started by run-secret-service-test.sh inside a private
// D-Bus session with a throw-away gnome-keyring.
#include "API/AppSettings.h"
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/KeychainQueue.h"
#include "API/QtKeychainBackend.h"
#include "API/SettingsSessionHint.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

namespace {

using Key = KeychainManager::Key;

class SecretServiceKeychainTest : public ::testing::Test {
 protected:
  // A service name of its own, so a run never meets items of another.
  QString service = QStringLiteral("com.tivolan.app.test-") + QUuid::createUuid().toString(QUuid::Id128);
  std::shared_ptr<KeychainManager> keychain =
      std::make_shared<KeychainManager>(service, std::make_shared<QtKeychainBackend>());
};

TEST_F(SecretServiceKeychainTest, SessionRoundTripAndClear) {
  EXPECT_THROW(await(keychain->load(Key::token)), KeychainError);
  EXPECT_EQ(await(keychain->loadSessionID()), std::nullopt);

  await(keychain->save(Key::token, QStringLiteral("bearer-令牌")));
  await(keychain->save(Key::uid, QStringLiteral("10086")));
  await(keychain->save(Key::sessionKey, QString(64, u'a')));
  await(keychain->saveSessionID(305419896));
  await(keychain->saveDeviceID(QStringLiteral("DEVICE-1")));

  KeychainManager second(service, std::make_shared<QtKeychainBackend>());
  EXPECT_EQ(await(second.load(Key::token)), QStringLiteral("bearer-令牌"));
  EXPECT_EQ(await(second.load(Key::uid)), QStringLiteral("10086"));
  EXPECT_EQ(await(second.load(Key::sessionKey)), QString(64, u'a'));
  EXPECT_EQ(await(second.loadSessionID()), 305419896u);

  await(keychain->save(Key::token, QStringLiteral("replaced")));
  EXPECT_EQ(await(second.load(Key::token)), QStringLiteral("replaced"));

  await(keychain->clear());
  EXPECT_THROW(await(second.load(Key::token)), KeychainError);
  EXPECT_THROW(await(second.load(Key::sessionKey)), KeychainError);
  EXPECT_EQ(await(second.loadSessionID()), std::nullopt);
  EXPECT_EQ(await(second.loadDeviceID()), QStringLiteral("DEVICE-1"));
  await(keychain->clear());  // nothing left to erase is no failure
}

TEST_F(SecretServiceKeychainTest, DeviceIDPersistsAcrossInstancesAndOverlappingCallsAgree) {
  DeviceIdentity identity(keychain);
  // Both reads find no id before either write lands.
  auto first = identity.did();
  auto second = identity.did();
  const auto id = await(std::move(first));
  EXPECT_EQ(id.size(), 36);
  EXPECT_EQ(await(std::move(second)), id);
  DeviceIdentity fresh(std::make_shared<KeychainManager>(service, std::make_shared<QtKeychainBackend>()));
  EXPECT_EQ(await(fresh.did()), id);
}

// The blocking read waits on this thread without running its event loop: it must be answered
// by the queue alone, after the writes queued before it, and a timer due meanwhile must not run.
TEST_F(SecretServiceKeychainTest, BlockingReadIsServedByTheQueueAfterQueuedWrites) {
  auto firstWrite = keychain->save(Key::token, QStringLiteral("first"));
  auto secondWrite = keychain->save(Key::token, QStringLiteral("second"));
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });

  EXPECT_EQ(keychain->loadBlocking(Key::token), QStringLiteral("second"));
  EXPECT_FALSE(timerRan) << "the blocking read spun the event loop";
  EXPECT_THROW(keychain->loadBlocking(Key::uid), KeychainError);

  await(std::move(firstWrite));
  await(std::move(secondWrite));
  await(keychain->clear());
}

// Stores that keep the session hint in one settings file, one per run of the app: a sign-in is
// found by the next run, a logout leaves the next run without asking the Secret Service.
TEST_F(SecretServiceKeychainTest, TheSessionHintFollowsTheTokenAcrossRuns) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  const auto storeOfARun = [&] {
    auto settings = std::make_shared<AppSettings>(path);
    settings->setBool(AppSettings::Key::hasAgreedPrivacy, true);
    return std::make_shared<KeychainManager>(service, std::make_shared<QtKeychainBackend>(),
                                             std::make_shared<SettingsSessionHint>(settings));
  };
  auto signIn = storeOfARun();
  await(signIn->save(Key::token, QStringLiteral("bearer-1")));
  EXPECT_EQ(storeOfARun()->loadBlocking(Key::token), QStringLiteral("bearer-1"));

  await(signIn->clear());
  // An item no store of the app would leave after a logout: the next run does not see it, so it
  // did not ask.
  await(keychain->save(Key::token, QStringLiteral("left-behind")));
  EXPECT_THROW(storeOfARun()->loadBlocking(Key::token), KeychainError);
  await(keychain->clear());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
