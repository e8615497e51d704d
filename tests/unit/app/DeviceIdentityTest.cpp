/*
 * Checks how a device ID is read from the keychain, minted when none is usable, and kept steady
 * through failures, with an in-memory backend in place of the system store. The tests ask the
 * identity for its ID and then look into the same backend through the keychain manager, so both
 * sides see one store. Failures are switched on by setting a status on the backend and off by
 * resetting it, between calls on one identity object.
 */
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

class DeviceIdentityTest : public ::testing::Test {
 protected:
  std::shared_ptr<InMemoryKeychainBackend> backend = std::make_shared<InMemoryKeychainBackend>();
  std::shared_ptr<KeychainManager> keychain =
      std::make_shared<KeychainManager>(QString::fromLatin1(KeychainManager::defaultService), backend);
  DeviceIdentity identity{keychain, [] { return QStringLiteral("Test Mac"); }};
};

bool isUpperUuid(const QString& text) {
  static const QRegularExpression uuid(
      QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  return uuid.match(text).hasMatch();
}

TEST_F(DeviceIdentityTest, MintsOnceThenReturnsTheStoredID) {
  const auto first = await(identity.did());
  EXPECT_TRUE(isUpperUuid(first)) << first.toStdString();
  EXPECT_EQ(await(keychain->loadDeviceID()), first);
  EXPECT_EQ(await(identity.did()), first);
  // A second object has no memory of the first, so an equal ID can only come from the keychain.
  DeviceIdentity another(keychain);
  EXPECT_EQ(await(another.did()), first);
}

TEST_F(DeviceIdentityTest, KeepsAnExistingIDAsItIs) {
  await(keychain->saveDeviceID(QStringLiteral("legacy-id")));
  EXPECT_EQ(await(identity.did()), QStringLiteral("legacy-id"));
}

TEST_F(DeviceIdentityTest, EmptyStoredIDIsReplaced) {
  await(keychain->saveDeviceID(QString()));
  const auto id = await(identity.did());
  EXPECT_TRUE(isUpperUuid(id));
  EXPECT_EQ(await(keychain->loadDeviceID()), id);
}

TEST_F(DeviceIdentityTest, FailingWritesKeepOneIDForTheProcessAndStoreItLater) {
  // A refused write must not change the ID between calls. Once writes work again, the next did()
  // call stores the value already handed out.
  backend->failWrites = -25308;
  const auto id = await(identity.did());
  EXPECT_EQ(await(identity.did()), id);
  EXPECT_EQ(await(identity.did()), id);
  EXPECT_EQ(await(keychain->loadDeviceID()), std::nullopt);
  backend->failWrites.reset();
  EXPECT_EQ(await(identity.did()), id);
  EXPECT_EQ(await(keychain->loadDeviceID()), id);
}

TEST_F(DeviceIdentityTest, UnreadableStoreNeverOverwritesTheStoredID) {
  await(keychain->saveDeviceID(QStringLiteral("REAL-ID")));
  backend->failReads = -25293;
  // Counted after the setup save, so a difference can only come from did().
  const int writesBefore = backend->writeCount;
  const auto id = await(identity.did());
  EXPECT_EQ(await(identity.did()), id);
  EXPECT_EQ(backend->writeCount, writesBefore);
  backend->failReads.reset();
  EXPECT_EQ(await(identity.did()), QStringLiteral("REAL-ID"));
}

TEST_F(DeviceIdentityTest, DeviceNameComesFromTheProvider) {
  EXPECT_EQ(identity.deviceName(), QStringLiteral("Test Mac"));
  EXPECT_FALSE(DeviceIdentity::defaultDeviceName().isEmpty());
}

}  // namespace
