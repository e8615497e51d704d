// Runs against a real Secret Service; started by run-secret-service-test.sh inside a private
// D-Bus session with a throw-away gnome-keyring.
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/QtKeychainBackend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <QUuid>

#include <future>

namespace {

using Key = KeychainManager::Key;

// GoogleTest builds a new fixture for each test, so each test gets its own random service name and
// starts with no stored items. The service member must stay declared before keychain, whose
// initialiser reads it.
class SecretServiceKeychainTest : public ::testing::Test {
 protected:
  // A service name of its own, so a run never meets items of another.
  QString service = QStringLiteral("com.tivolan.app.test-") + QUuid::createUuid().toString(QUuid::Id128);
  std::shared_ptr<KeychainManager> keychain =
      std::make_shared<KeychainManager>(service, std::make_shared<QtKeychainBackend>());
};

TEST_F(SecretServiceKeychainTest, SessionRoundTripAndClear) {
  // A missing token is reported by an exception, a missing session ID by an empty optional;
  // callers have to handle the two differently.
  EXPECT_THROW(keychain->load(Key::token), KeychainError);
  EXPECT_EQ(keychain->loadSessionID(), std::nullopt);

  keychain->save(Key::token, QStringLiteral("bearer-令牌"));
  keychain->save(Key::uid, QStringLiteral("10086"));
  keychain->save(Key::sessionKey, QString(64, u'a'));
  keychain->saveSessionID(305419896);
  keychain->saveDeviceID(QStringLiteral("DEVICE-1"));

  // A second manager with its own backend shares nothing with the first but the service name, so
  // what it loads must have come from the store.
  KeychainManager second(service, std::make_shared<QtKeychainBackend>());
  EXPECT_EQ(second.load(Key::token), QStringLiteral("bearer-令牌"));
  EXPECT_EQ(second.load(Key::uid), QStringLiteral("10086"));
  EXPECT_EQ(second.load(Key::sessionKey), QString(64, u'a'));
  EXPECT_EQ(second.loadSessionID(), 305419896u);

  // The second manager has already loaded the old token, so this also shows that it does not go on
  // answering with a remembered value.
  keychain->save(Key::token, QStringLiteral("replaced"));
  EXPECT_EQ(second.load(Key::token), QStringLiteral("replaced"));

  keychain->clear();
  EXPECT_THROW(second.load(Key::token), KeychainError);
  EXPECT_THROW(second.load(Key::sessionKey), KeychainError);
  EXPECT_EQ(second.loadSessionID(), std::nullopt);
  // Clearing ends the session but spares the device ID, which has to outlive a sign-out.
  EXPECT_EQ(second.loadDeviceID(), QStringLiteral("DEVICE-1"));
  keychain->clear();  // nothing left to erase is no failure
}

TEST_F(SecretServiceKeychainTest, DeviceIDPersistsAcrossInstances) {
  const auto id = DeviceIdentity(keychain).did();
  EXPECT_EQ(id.size(), 36);
  // Both the manager and the backend are new here, so an equal ID can only have been read back
  // from the store.
  EXPECT_EQ(DeviceIdentity(std::make_shared<KeychainManager>(service, std::make_shared<QtKeychainBackend>())).did(), id);
}

TEST_F(SecretServiceKeychainTest, WritesRunOnTheKeychainQueue) {
  std::promise<void> done;
  auto result = done.get_future();
  KeychainManager::keychainQueue().start([&] {
    try {
      keychain->save(Key::uid, QStringLiteral("from-queue"));
      done.set_value();
    } catch (...) {
      // An exception must not leave a function run by a thread pool, so it travels through the
      // promise and is thrown again by get() on the test's thread.
      done.set_exception(std::current_exception());
    }
  });
  // The queue's calls are served on this (the application) thread, so keep its events moving.
  QDeadlineTimer deadline(10000);
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Checked before get(), which would block without limit if the deadline had passed with no
  // result.
  ASSERT_EQ(result.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
  result.get();
  EXPECT_EQ(keychain->load(Key::uid), QStringLiteral("from-queue"));
  keychain->clear();
}

}  // namespace

int main(int argc, char** argv) {
  // The application object has to exist before any test runs, since the queue test pumps its
  // events.
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
