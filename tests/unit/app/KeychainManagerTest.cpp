/*
 * Checks that session values and the device ID pass through KeychainManager to a backend under the
 * right accounts, encodings and errors, and that a hint in the settings decides whether the token
 * is looked up at all. The fixtures place the manager over an in-memory backend whose items,
 * counters and failure switches the tests set and read directly. The earlier tests run without a
 * hint. The later ones add it and build several managers over one backend and one settings file,
 * which imitates a restart or a logout that overlaps a sign-in.
 */
#include "API/AppSettings.h"
#include "API/KeychainManager.h"
#include "API/SettingsSessionHint.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "support/AwaitTask.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <qcoro/qcorofuture.h>
#include <QPromise>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Part of the key of each planted item, so it has to equal the service given to the manager, or
// the manager would not find what the tests put in.
constexpr auto kService = "com.tivolan.app";
using Key = KeychainManager::Key;

class KeychainManagerTest : public ::testing::Test {
 protected:
  // Declared before the manager because members are initialised in declaration order and the
  // manager's initialiser takes this pointer.
  std::shared_ptr<InMemoryKeychainBackend> backend = std::make_shared<InMemoryKeychainBackend>();
  KeychainManager keychain{QString::fromLatin1(kService), backend};

  // Writes raw bytes past the manager, so a test can plant content that the save methods would not
  // produce.
  void put(const QString& account, const QByteArray& data) { backend->items.insert({kService, account}, data); }
  // Nullopt tells an absent item from one that is present but empty.
  std::optional<QByteArray> stored(const QString& account) const {
    const auto it = backend->items.constFind({kService, account});
    if (it == backend->items.cend()) return std::nullopt;
    return *it;
  }
};

// Hands back the thrown KeychainError so that tests can compare it by value. When nothing is
// thrown, the test is marked as failed and an error with status 0 is returned just to satisfy the
// return type. Exceptions of other types pass through to the test framework.
template <typename F>
KeychainError thrownBy(F&& call) {
  try {
    call();
  } catch (const KeychainError& error) {
    return error;
  }
  ADD_FAILURE() << "no KeychainError thrown";
  return KeychainError::unhandledError(0);
}

TEST_F(KeychainManagerTest, AccountNamesAndServiceAreFixed) {
  EXPECT_EQ(keychain.service(), "com.tivolan.app");
  EXPECT_EQ(keychain.sessionIDAccount(), "session_id");
  EXPECT_EQ(keychain.deviceIDAccount(), "device_did");
  EXPECT_EQ(accountName(Key::token), "token");
  EXPECT_EQ(accountName(Key::uid), "uid");
  EXPECT_EQ(accountName(Key::sessionKey), "sessionKey");
}

TEST_F(KeychainManagerTest, MissingItems) {
  // Absence has two forms: reads by key throw itemNotFound, while the session and device reads
  // return nullopt.
  EXPECT_EQ(thrownBy([&] { await(keychain.load(Key::uid)); }), KeychainError::itemNotFound());
  EXPECT_EQ(thrownBy([&] { keychain.loadBlocking(Key::uid); }), KeychainError::itemNotFound());
  EXPECT_EQ(await(keychain.loadSessionID()), std::nullopt);
  EXPECT_EQ(await(keychain.loadDeviceID()), std::nullopt);
}

TEST_F(KeychainManagerTest, SavedTextsReadBackAsUtf8UnderTheirAccounts) {
  await(keychain.save(Key::token, QStringLiteral("tok-令牌-🚀")));
  // A null string is still saved as an item, so reading it gives empty text and not itemNotFound.
  // QString compares null and empty as equal, so the check further down does not tell them apart.
  await(keychain.save(Key::uid, QString()));
  EXPECT_EQ(stored("token"), QStringLiteral("tok-令牌-🚀").toUtf8());
  EXPECT_EQ(await(keychain.load(Key::token)), QStringLiteral("tok-令牌-🚀"));
  EXPECT_EQ(keychain.loadBlocking(Key::token), QStringLiteral("tok-令牌-🚀"));
  EXPECT_EQ(await(keychain.load(Key::uid)), QString());
}

TEST_F(KeychainManagerTest, SavingTwiceLeavesOneItemWithTheSecondValue) {
  await(keychain.save(Key::sessionKey, QStringLiteral("first")));
  await(keychain.save(Key::sessionKey, QStringLiteral("second")));
  EXPECT_EQ(backend->items.size(), 1);
  EXPECT_EQ(await(keychain.load(Key::sessionKey)), QStringLiteral("second"));
}

TEST_F(KeychainManagerTest, FailedReplaceKeepsThePreviousValue) {
  await(keychain.save(Key::token, QStringLiteral("old-token")));
  await(keychain.saveSessionID(7));
  // Text and number items are both tried. A save that erased the old item before writing would
  // lose it here, because the write is refused.
  backend->failWrites = -25308;
  EXPECT_EQ(thrownBy([&] { await(keychain.save(Key::token, QStringLiteral("new-token"))); }),
            KeychainError::unhandledError(-25308));
  EXPECT_EQ(thrownBy([&] { await(keychain.saveSessionID(8)); }), KeychainError::unhandledError(-25308));
  backend->failWrites.reset();
  EXPECT_EQ(await(keychain.load(Key::token)), QStringLiteral("old-token"));
  EXPECT_EQ(await(keychain.loadSessionID()), 7u);
}

TEST_F(KeychainManagerTest, ReadFailuresOtherThanNotFoundAreUnhandled) {
  // The session and device reads throw here as well, although they return nullopt for a missing
  // item. A store that cannot be read is thus not mistaken for an empty one.
  backend->failReads = -25293;
  EXPECT_EQ(thrownBy([&] { await(keychain.load(Key::token)); }), KeychainError::unhandledError(-25293));
  EXPECT_EQ(thrownBy([&] { await(keychain.loadSessionID()); }), KeychainError::unhandledError(-25293));
  EXPECT_EQ(thrownBy([&] { await(keychain.loadDeviceID()); }), KeychainError::unhandledError(-25293));
}

TEST_F(KeychainManagerTest, BytesThatAreNotUtf8AreUnexpectedData) {
  // 0xff and 0xfe cannot occur in UTF-8, and 0x80 is a continuation byte with nothing before it to
  // continue.
  const QByteArray broken("\xff\xfe\x80", 3);
  put("token", broken);
  put("session_id", broken);
  put("device_did", broken);
  EXPECT_EQ(thrownBy([&] { await(keychain.load(Key::token)); }), KeychainError::unexpectedData());
  EXPECT_EQ(thrownBy([&] { keychain.loadBlocking(Key::token); }), KeychainError::unexpectedData());
  EXPECT_EQ(thrownBy([&] { await(keychain.loadSessionID()); }), KeychainError::unexpectedData());
  EXPECT_EQ(thrownBy([&] { await(keychain.loadDeviceID()); }), KeychainError::unexpectedData());
}

TEST_F(KeychainManagerTest, SessionIDIsStoredAsPlainDecimal) {
  // Zero is a valid ID, stored as "0" and distinct from a missing item. 4294967295 is the largest
  // 32-bit unsigned value and would not fit a signed 32-bit integer.
  for (const std::uint32_t id : {305419896u, 7u, 0u, 4294967295u}) {
    SCOPED_TRACE(id);
    await(keychain.saveSessionID(id));
    EXPECT_EQ(stored("session_id"), QByteArray::number(id));
    EXPECT_EQ(await(keychain.loadSessionID()), id);
  }
}

// One stored text and the result of reading it. The name becomes the suffix of the test's name,
// where GoogleTest accepts only letters, digits and underscores.
struct SessionIDRow {
  const char* name;
  const char* stored;
  std::optional<std::uint32_t> expected;  // empty: unexpectedData
};
// GoogleTest finds this overload through argument-dependent lookup and prints the row's name
// instead of its raw bytes.
void PrintTo(const SessionIDRow& row, std::ostream* os) { *os << row.name; }

class SessionIDParse : public KeychainManagerTest, public ::testing::WithParamInterface<SessionIDRow> {};

TEST_P(SessionIDParse, ReadsOrRejects) {
  // An empty text still plants an item, so the "empty" row has to end in unexpectedData and not in
  // the nullopt of a missing item.
  put("session_id", QByteArray(GetParam().stored));
  if (GetParam().expected) {
    EXPECT_EQ(await(keychain.loadSessionID()), GetParam().expected);
  } else {
    EXPECT_EQ(thrownBy([&] { await(keychain.loadSessionID()); }), KeychainError::unexpectedData());
  }
}

// The accepted rows have at most one sign, then ASCII digits, and a value that fits 32 unsigned
// bits. "-0" passes because its value is 0, while "-1" is below the range and "4294967296" is one
// past its end. The last row is valid UTF-8 for a digit, but not an ASCII one.
INSTANTIATE_TEST_SUITE_P(
    Rows, SessionIDParse,
    ::testing::Values(SessionIDRow{"plus_sign", "+42", 42u}, SessionIDRow{"minus_zero", "-0", 0u},
                      SessionIDRow{"leading_zeros", "007", 7u}, SessionIDRow{"max", "4294967295", 4294967295u},
                      SessionIDRow{"overflow", "4294967296", std::nullopt},
                      SessionIDRow{"huge", "99999999999999999999999", std::nullopt},
                      SessionIDRow{"negative", "-1", std::nullopt},
                      SessionIDRow{"trailing_letter", "12a", std::nullopt}, SessionIDRow{"empty", "", std::nullopt},
                      SessionIDRow{"sign_only", "+", std::nullopt}, SessionIDRow{"double_sign", "+-1", std::nullopt},
                      SessionIDRow{"space", " 1", std::nullopt}, SessionIDRow{"hex", "0x7", std::nullopt},
                      SessionIDRow{"arabic_indic_digit", "\xd9\xa3", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeychainManagerTest, ClearErasesSessionItemsAndKeepsTheDeviceID) {
  await(keychain.save(Key::token, QStringLiteral("t")));
  await(keychain.save(Key::uid, QStringLiteral("u")));
  await(keychain.save(Key::sessionKey, QStringLiteral("k")));
  await(keychain.saveSessionID(5));
  await(keychain.saveDeviceID(QStringLiteral("DEVICE")));
  await(keychain.clear());
  EXPECT_EQ(backend->items.size(), 1);
  EXPECT_EQ(await(keychain.loadDeviceID()), QStringLiteral("DEVICE"));
  EXPECT_EQ(await(keychain.loadSessionID()), std::nullopt);
}

TEST_F(KeychainManagerTest, ClearWithNoItemsSucceedsAndLogsFourDeletesInOrder) {
  await(keychain.saveDeviceID(QStringLiteral("DEVICE")));
  LogCapture log;
  await(keychain.clear());
  const auto deletes = log.linesContaining(QStringLiteral("SecItemDelete"));
  // Ends the test on a wrong count, since the loop below indexes the list up to 3.
  ASSERT_EQ(deletes.size(), 4);
  const QStringList order{"token", "uid", "sessionKey", "session_id"};
  // -25300 is the status for an item that was not found, which clear() takes as success. A
  // matching line is "=== KC SecItemDelete token 0ms (status=-25300) ===", where the first capture
  // is "token".
  static const QRegularExpression format(
      QStringLiteral("^=== KC SecItemDelete (\\S+) \\d+ms \\(status=-25300\\) ===$"));
  for (int i = 0; i < 4; ++i) {
    const auto match = format.match(deletes[i]);
    ASSERT_TRUE(match.hasMatch()) << deletes[i].toStdString();
    EXPECT_EQ(match.captured(1), order[i]);
  }
  EXPECT_EQ(await(keychain.loadDeviceID()), QStringLiteral("DEVICE"));
}

TEST_F(KeychainManagerTest, ClearReportsAnItemThatCouldNotBeRemoved) {
  await(keychain.save(Key::token, QStringLiteral("t")));
  // Unlike a missing item, a refused erase makes clear() throw, and the backend's status comes
  // through unchanged.
  backend->failRemoves = -25244;
  EXPECT_EQ(thrownBy([&] { await(keychain.clear()); }), KeychainError::unhandledError(-25244));
  backend->failRemoves.reset();
  EXPECT_EQ(await(keychain.load(Key::token)), QStringLiteral("t"));
}

TEST_F(KeychainManagerTest, TimingLogNamesCallAndAccountButNeverTheValue) {
  LogCapture log;
  await(keychain.save(Key::sessionKey, QStringLiteral("s3cr3t-session-key")));
  await(keychain.load(Key::sessionKey));
  await(keychain.saveDeviceID(QStringLiteral("DEVICE-ID-VALUE")));
  const auto lines = log.lines();
  // The space at the end of the pattern closes the account name, so a longer name with the same
  // beginning would not be counted.
  EXPECT_EQ(log.linesContaining(QStringLiteral("=== KC SecItemAdd sessionKey ")).size(), 1);
  EXPECT_EQ(log.linesContaining(QStringLiteral("=== KC SecItemCopyMatching sessionKey ")).size(), 1);
  EXPECT_TRUE(log.linesContaining(QStringLiteral("device_did")).isEmpty());  // the device id's add is not logged
  EXPECT_TRUE(log.linesContaining(QStringLiteral("s3cr3t")).isEmpty());
  EXPECT_TRUE(log.linesContaining(QStringLiteral("DEVICE-ID-VALUE")).isEmpty());
}

TEST_F(KeychainManagerTest, StoresWithTheSameServiceShareItems) {
  KeychainManager other(QString::fromLatin1(kService), backend);
  // The backend looks items up by service and account together, so the same account under another
  // service is a different item.
  KeychainManager foreign(QStringLiteral("com.example.other"), backend);
  await(keychain.save(Key::uid, QStringLiteral("42")));
  EXPECT_EQ(await(other.load(Key::uid)), QStringLiteral("42"));
  EXPECT_EQ(thrownBy([&] { await(foreign.load(Key::uid)); }), KeychainError::itemNotFound());
}

// --- The session hint: whether the token item is worth reading, kept in the settings.

struct TokenReadRow {
  const char* name;
  // No value means nothing was recorded yet, which is not the same as a recorded false.
  std::optional<bool> holdsSession;
  bool privacyAgreed;
  bool touchBackend;
  // Whether the outcome of this read is to be written back as the hint.
  bool record;
};
void PrintTo(const TokenReadRow& row, std::ostream* os) { *os << row.name; }

class TokenReadPlan : public ::testing::TestWithParam<TokenReadRow> {};

TEST_P(TokenReadPlan, ReadsOnlyWhereASessionMayBeStored) {
  const auto& row = GetParam();
  const auto plan = KeychainSessionHint::tokenRead(row.holdsSession, row.privacyAgreed);
  EXPECT_EQ(plan.touchBackend, row.touchBackend);
  EXPECT_EQ(plan.record, row.record);
}

// A recorded hint decides alone and is not recorded again. Consent counts only when there is no
// hint: without it the backend is left alone, and with it an earlier build may have stored a
// session, so the backend is asked once and the answer kept.
INSTANTIATE_TEST_SUITE_P(Rows, TokenReadPlan,
                         ::testing::Values(TokenReadRow{"unrecorded_first_launch", std::nullopt, false, false, true},
                                           TokenReadRow{"unrecorded_earlier_build", std::nullopt, true, true, true},
                                           TokenReadRow{"stored_before_consent", true, false, true, false},
                                           TokenReadRow{"stored", true, true, true, false},
                                           TokenReadRow{"none_before_consent", false, false, false, false},
                                           TokenReadRow{"none", false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stores over one backend and one settings file, as the app holds them.
class HintedKeychainTest : public ::testing::Test {
 protected:
  // Declared first, so the folder exists before the settings take a path in it and is removed
  // after the members that follow, which are destroyed in reverse order.
  QTemporaryDir dir;
  std::shared_ptr<AppSettings> settings = std::make_shared<AppSettings>(dir.filePath(QStringLiteral("s.ini")));
  std::shared_ptr<InMemoryKeychainBackend> backend = std::make_shared<InMemoryKeychainBackend>();
  // What store() passes on. A test can put a wrapper here and still reach the items through the
  // inner backend.
  std::shared_ptr<KeychainBackend> backendSeen = backend;
  // Builds a new manager and a new hint object on each call, so what two stores have in common is
  // the backend and the settings, as with two starts of the app.
  KeychainManager store() {
    return KeychainManager(QString::fromLatin1(kService), backendSeen, std::make_shared<SettingsSessionHint>(settings));
  }
  std::optional<bool> hint() const { return settings->optionalBool(AppSettings::Key::authKeychainHoldsSession); }
};

// A starting state followed by what one token read must make of it: the number of backend reads,
// the error or the token, and the hint left behind.
struct HintedReadRow {
  const char* name;
  std::optional<bool> hintBefore;
  bool privacyAgreed;
  const char* stored;                     // the token item, when there is one
  std::optional<std::int32_t> failReads;  // a locked keyring
  int backendReads;
  std::optional<KeychainError> error;  // else the stored token comes back
  std::optional<bool> hintAfter;
};
void PrintTo(const HintedReadRow& row, std::ostream* os) { *os << row.name; }

class HintedTokenRead : public HintedKeychainTest, public ::testing::WithParamInterface<HintedReadRow> {};

TEST_P(HintedTokenRead, AsksTheBackendOnlyWhenASessionMayBeStored) {
  const auto& row = GetParam();
  // Both kinds of read must follow the same plan. The whole starting state is rebuilt for each
  // pass, because a hint recorded by the first would otherwise decide the second.
  for (const bool blocking : {true, false}) {
    SCOPED_TRACE(blocking ? "blocking read" : "awaited read");
    // Removed first because a row without a hint needs the key to be absent, which no setBool call
    // can bring about.
    settings->remove(AppSettings::Key::authKeychainHoldsSession);
    if (row.hintBefore) settings->setBool(AppSettings::Key::authKeychainHoldsSession, *row.hintBefore);
    settings->setBool(AppSettings::Key::hasAgreedPrivacy, row.privacyAgreed);
    backend->items.clear();
    if (row.stored) backend->items.insert({kService, QStringLiteral("token")}, row.stored);
    backend->failReads = row.failReads;
    backend->readCount = 0;
    auto keychain = store();
    const auto read = [&] { return blocking ? keychain.loadBlocking(Key::token) : await(keychain.load(Key::token)); };
    if (row.error) {
      EXPECT_EQ(thrownBy(read), *row.error);
    } else {
      // Reached when the row has no error, and each such row has a stored token, so the pointer is
      // not null here.
      EXPECT_EQ(read(), QString::fromUtf8(row.stored));
    }
    EXPECT_EQ(backend->readCount, row.backendReads);
    EXPECT_EQ(hint(), row.hintAfter);
  }
}

// In the rows with 0 backend reads, itemNotFound follows from the plan alone. In the last row the
// token exists but the read fails with -25293, so nothing was learned and the hint stays unset.
// Recording false there would hide a stored session from later starts.
const HintedReadRow kHintedReads[] = {
    {"first_launch", std::nullopt, false, nullptr, std::nullopt, 0, KeychainError::itemNotFound(), false},
    {"signed_out", false, true, nullptr, std::nullopt, 0, KeychainError::itemNotFound(), false},
    {"signed_in", true, true, "tok-1", std::nullopt, 1, std::nullopt, true},
    {"earlier_build_signed_in", std::nullopt, true, "tok-1", std::nullopt, 1, std::nullopt, true},
    {"earlier_build_signed_out", std::nullopt, true, nullptr, std::nullopt, 1, KeychainError::itemNotFound(), false},
    {"earlier_build_locked_keyring", std::nullopt, true, "tok-1", -25293, 1, KeychainError::unhandledError(-25293),
     std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Rows, HintedTokenRead, ::testing::ValuesIn(kHintedReads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HintedKeychainTest, WritesAndErasesOfTheTokenKeepTheHint) {
  auto keychain = store();
  await(keychain.save(Key::uid, QStringLiteral("u")));
  EXPECT_EQ(hint(), std::nullopt) << "only the token counts";

  // The refused write still moves the hint from unset to true. A wrong true costs a needless
  // backend read, while a wrong false would leave a stored token unread.
  backend->failWrites = -25308;
  EXPECT_THROW(await(keychain.save(Key::token, QStringLiteral("t"))), KeychainError);
  EXPECT_EQ(hint(), true) << "a write that may have landed leaves \"may hold\"";
  backend->failWrites.reset();
  await(keychain.save(Key::token, QStringLiteral("t")));

  // For an erase the hint waits for the result: it stays true while the token cannot be removed
  // and turns false after a clear() that succeeds.
  backend->failRemoves = -25244;
  EXPECT_THROW(await(keychain.clear()), KeychainError);
  EXPECT_EQ(hint(), true) << "a token that could not be erased is still there to read";
  backend->failRemoves.reset();
  await(keychain.clear());
  EXPECT_EQ(hint(), false);

  // The next start sees the same answer through a new store.
  backend->readCount = 0;
  // This store is a temporary that knows nothing of the calls above, so the answer without a
  // backend read can only rest on the settings.
  EXPECT_EQ(thrownBy([&] { store().loadBlocking(Key::token); }), KeychainError::itemNotFound());
  EXPECT_EQ(backend->readCount, 0);
}

// Erases are held until released, so a sign-in can begin while a logout is still on the queue.
class HeldRemoves final : public KeychainBackend {
 public:
  explicit HeldRemoves(std::shared_ptr<KeychainBackend> inner) : m_inner(std::move(inner)) {}
  QCoro::Task<ReadResult> read(QString service, QString account) override {
    co_return co_await m_inner->read(service, account);
  }
  QCoro::Task<std::int32_t> write(QString service, QString account, QByteArray data) override {
    co_return co_await m_inner->write(service, account, data);
  }
  // The strings are taken by value and live in the coroutine's frame, so they are still valid when
  // the erase resumes after the wait.
  QCoro::Task<std::int32_t> remove(QString service, QString account) override {
    // Erases share one gate. Until it finishes none reaches the inner backend, and afterwards they
    // pass without waiting, while reads and writes are not held at all.
    co_await qCoro(gate.future()).waitForFinished();
    co_return co_await m_inner->remove(service, account);
  }
  ReadResult readBlocking(const QString& service, const QString& account) override {
    return m_inner->readBlocking(service, account);
  }
  QPromise<void> gate;

 private:
  std::shared_ptr<KeychainBackend> m_inner;
};

TEST_F(HintedKeychainTest, ATokenWrittenWhileAnEraseRunsKeepsTheHint) {
  auto held = std::make_shared<HeldRemoves>(backend);
  held->gate.start();
  backendSeen = held;
  // Two managers play the two sides, so neither can learn of the other's work except through what
  // they share.
  auto logout = store();
  auto signIn = store();
  await(signIn.save(Key::token, QStringLiteral("old")));
  auto erasing = logout.clear();  // the token's erase waits on the queue
  // Started before the logout has ended. If the logout recorded false once its erase was done,
  // without regard to this save, the hint would deny the new token.
  auto writing = signIn.save(Key::token, QStringLiteral("new"));
  // Has to come before both awaits: waiting for the logout first would wait on an erase that
  // nothing releases.
  held->gate.finish();
  await(std::move(erasing));
  await(std::move(writing));
  ASSERT_EQ(hint(), true) << "a sign-in that began during the logout must be found at the next start";
}

}  // namespace
