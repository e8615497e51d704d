/*
 * Runs NodeLatencyStore against a real settings file in a temporary directory. Each test builds a
 * store on the fixture's AppSettings, changes it by recording outcomes, noting picks, pruning or
 * clearing, then compares the store's own view with what the settings hold. Recent picks reach the
 * settings at once, while latency entries are saved later from the main queue, so tests drain that
 * queue or destroy the store before reading them. A restart is played by dropping the settings
 * object and opening the same file again.
 */
#include "API/AppSettings.h"
#include "Nodes/NodeLatencyStore.h"

#include "support/DrainMainQueue.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Key = AppSettings::Key;
// A fixed moment, so ages are exact and no test depends on the system clock.
const ReferenceDate kNow{760000000.0};

class NodeLatencyStoreTest : public ::testing::Test {
 protected:
  // Opens the same file on each call, so a later AppSettings sees what an earlier one wrote.
  std::unique_ptr<AppSettings> reopen() { return std::make_unique<AppSettings>(m_dir.filePath("defaults.ini")); }

  // Must stay above m_defaults: its initializer calls reopen(), which needs the directory's path,
  // and on teardown the settings close before the directory is deleted.
  QTemporaryDir m_dir;
  std::unique_ptr<AppSettings> m_defaults = reopen();
};

TEST_F(NodeLatencyStoreTest, RecentListMovesAPickToTheFront) {
  NodeLatencyStore store(*m_defaults);
  // After A, B, C the list is C, B, A; the second B moves up instead of being added twice.
  for (const char* key : {"A", "B", "C", "B"}) store.noteSelected(QString::fromLatin1(key));
  EXPECT_EQ(store.recent(), QStringList({"B", "C", "A"}));
  EXPECT_EQ(m_defaults->textList(Key::nodeRecent), QStringList({"B", "C", "A"}));
}

TEST_F(NodeLatencyStoreTest, EleventhPickDropsTheOldest) {
  NodeLatencyStore store(*m_defaults);
  // Picks 0 to 10 are eleven, so with a cap of ten the list runs from 10 down to 1.
  for (int i = 0; i < 11; ++i) store.noteSelected(QString::number(i));
  ASSERT_EQ(store.recent().size(), 10);
  EXPECT_EQ(store.recent().front(), QStringLiteral("10"));
  EXPECT_FALSE(store.recent().contains(QStringLiteral("0")));
}

struct FreshRow {
  const char* name;
  double ageSeconds;  // now minus measuredAt
  bool fresh;
};

// Uses WithParamInterface because the fixture already derives from Test; TestWithParam would bring
// in a second Test base.
class FreshnessTest : public NodeLatencyStoreTest, public ::testing::WithParamInterface<FreshRow> {};

TEST_P(FreshnessTest, FreshForFiveMinutes) {
  NodeLatencyStore store(*m_defaults);
  // Dates the entry back by the row's age. The limit is exclusive: 299.9 s is fresh, 300 s is not,
  // and a negative age puts the entry after kNow.
  store.record(LatencyOutcome::valued(80, 75), QStringLiteral("10.0.0.1:443"),
               kNow.addingSeconds(-GetParam().ageSeconds));
  EXPECT_EQ(store.isFresh(QStringLiteral("10.0.0.1:443"), kNow), GetParam().fresh);
  EXPECT_FALSE(store.isFresh(QStringLiteral("10.0.0.2:443"), kNow)) << "no entry is never fresh";
}

INSTANTIATE_TEST_SUITE_P(Rows, FreshnessTest,
                         ::testing::Values(FreshRow{"just_now", 0, true}, FreshRow{"age_299_9", 299.9, true},
                                           FreshRow{"age_300", 300, false}, FreshRow{"age_3600", 3600, false},
                                           // The clock was set back: such an entry would otherwise stay fresh
                                           // until the clock caught up again.
                                           FreshRow{"dated_in_the_future", -3600, false},
                                           FreshRow{"dated_slightly_ahead", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeLatencyStoreTest, UnavailableReplacesAValuedEntryAndIsFresh) {
  NodeLatencyStore store(*m_defaults);
  store.record(LatencyOutcome::valued(80, 75), QStringLiteral("k"), kNow.addingSeconds(-1000));
  // The same key again: neither the old 80 and 75 nor the old date may remain in the entry.
  store.record(LatencyOutcome::unavailable(), QStringLiteral("k"), kNow);
  EXPECT_EQ(store.entries().at(QStringLiteral("k")), (LatencyEntry{std::nullopt, std::nullopt, kNow}));
  // A failed measurement counts as fresh for as long as a valued one, so an unreachable node is
  // not due again at once.
  EXPECT_TRUE(store.isFresh(QStringLiteral("k"), kNow.addingSeconds(299)));
}

TEST_F(NodeLatencyStoreTest, EntriesAndRecentSurviveARestart) {
  {
    NodeLatencyStore store(*m_defaults);
    store.record(LatencyOutcome::valued(80, 75), QStringLiteral("[::1]:443"), kNow);
    // An eighth of a second is exact in binary, so the equality after reading back tests the
    // stored fraction and not rounding.
    store.record(LatencyOutcome::unavailable(), QStringLiteral("10.0.0.1:443"), ReferenceDate{760000000.125});
    store.noteSelected(QStringLiteral("[::1]:443"));
  }
  // The store built on these settings has already ended, and its destruction saved the entries
  // without a run of the main queue.
  m_defaults.reset();
  m_defaults = reopen();
  NodeLatencyStore store(*m_defaults);
  EXPECT_EQ(store.entries().at(QStringLiteral("[::1]:443")), (LatencyEntry{80, 75, kNow}));
  EXPECT_EQ(store.entries().at(QStringLiteral("10.0.0.1:443")),
            (LatencyEntry{std::nullopt, std::nullopt, ReferenceDate{760000000.125}}));
  EXPECT_EQ(store.recent(), QStringList({"[::1]:443"}));
}

TEST_F(NodeLatencyStoreTest, StoredFormIsOneObjectOfEntries) {
  NodeLatencyStore store(*m_defaults);
  store.record(LatencyOutcome::valued(80, 75), QStringLiteral("10.0.0.1:443"), ReferenceDate{700000000.5});
  store.record(LatencyOutcome::unavailable(), QStringLiteral("10.0.0.2:443"), ReferenceDate{700000001});
  // The two records only asked for a save; it takes place when the main queue runs.
  drainMainQueue();
  // Compared as parsed JSON, so key order and spacing don't matter. An unavailable entry leaves
  // out both numbers instead of storing nulls.
  const auto stored = nlohmann::json::parse(m_defaults->data(Key::nodeLatencyCache)->toStdString());
  EXPECT_EQ(stored, nlohmann::json::parse(R"({"10.0.0.1:443":{"displayMs":80,"minMs":75,"measuredAt":700000000.5},
                                            "10.0.0.2:443":{"measuredAt":700000001}})"));
}

struct UnreadableRow {
  const char* name;
  const char* bytes;
};

class UnreadableCacheTest : public NodeLatencyStoreTest, public ::testing::WithParamInterface<UnreadableRow> {};

TEST_P(UnreadableCacheTest, StartsEmptyAndLeavesTheBytesUntilTheNextSave) {
  // Set before the store is built, because the constructor is what reads the cache.
  m_defaults->setData(Key::nodeLatencyCache, QByteArray(GetParam().bytes));
  NodeLatencyStore store(*m_defaults);
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(m_defaults->data(Key::nodeLatencyCache), QByteArray(GetParam().bytes));
}

// Covers text that is not JSON, JSON of the wrong shape, and entries whose date is absent or not a
// number. The date is required even when both latencies are present.
INSTANTIATE_TEST_SUITE_P(Rows, UnreadableCacheTest,
                         ::testing::Values(UnreadableRow{"entry_without_measuredAt",
                                                         R"({"k":{"displayMs":80,"minMs":75}})"},
                                           UnreadableRow{"not_json", "garbage"}, UnreadableRow{"an_array", "[1,2]"},
                                           UnreadableRow{"date_as_text", R"({"k":{"measuredAt":"today"}})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeLatencyStoreTest, PruneKeepsValidKeysAndWritesOnlyWhatChanged) {
  NodeLatencyStore store(*m_defaults);
  store.record(LatencyOutcome::valued(80, 75), QStringLiteral("a"), kNow);
  store.record(LatencyOutcome::valued(90, 85), QStringLiteral("b"), kNow);
  store.noteSelected(QStringLiteral("b"));
  store.noteSelected(QStringLiteral("a"));
  // Lets the pending save run now; otherwise it would overwrite the marker below and look like a
  // write by prune.
  drainMainQueue();

  // Everything still listed: nothing is written (a marker value would be overwritten otherwise).
  m_defaults->setData(Key::nodeLatencyCache, "marker");
  m_defaults->setTextList(Key::nodeRecent, {"marker"});
  // The valid keys may include ones the store doesn't know, such as "c".
  store.prune({"a", "b", "c"});
  EXPECT_EQ(m_defaults->data(Key::nodeLatencyCache), QByteArray("marker"));
  EXPECT_EQ(m_defaults->textList(Key::nodeRecent), QStringList({"marker"}));

  store.prune({"b"});
  drainMainQueue();
  EXPECT_EQ(store.entries().size(), 1u);
  EXPECT_TRUE(store.entries().contains(QStringLiteral("b")));
  EXPECT_EQ(store.recent(), QStringList({"b"}));
  EXPECT_EQ(m_defaults->textList(Key::nodeRecent), QStringList({"b"}));
  EXPECT_NE(m_defaults->data(Key::nodeLatencyCache), QByteArray("marker"));

  // An empty set of valid keys means that nothing is valid, so everything goes.
  store.prune({});
  EXPECT_TRUE(store.entries().empty());
  EXPECT_TRUE(store.recent().isEmpty());
}

TEST_F(NodeLatencyStoreTest, ClearAllRemovesBothKeys) {
  {
    NodeLatencyStore store(*m_defaults);
    store.record(LatencyOutcome::valued(80, 75), QStringLiteral("a"), kNow);
    store.noteSelected(QStringLiteral("a"));
    store.clearAll();
    EXPECT_TRUE(store.entries().empty());
    drainMainQueue();  // the save the record asked for brings nothing back
  }
  // The keys themselves are gone, not left behind with empty values.
  EXPECT_FALSE(m_defaults->contains(Key::nodeLatencyCache));
  EXPECT_FALSE(m_defaults->contains(Key::nodeRecent));
  NodeLatencyStore fresh(*m_defaults);
  EXPECT_TRUE(fresh.entries().empty());
  EXPECT_TRUE(fresh.recent().isEmpty());
}

}  // namespace
