/*
 * Checks how ping states, servers and server groups are read from JSON and written back, and which
 * text a server shows for its ping. Input goes in through fromJson or decodeList and comes out
 * through toJson or encodeList, so a round trip catches a key that is lost or altered. Malformed
 * input has to end in a DecodingError. The server tests start from one minimal object and add,
 * replace or erase keys, so a failure points at the key that was touched. The last test fixes the
 * shape of the shared mock groups, which the list round trip copies and alters.
 */
#include "API/DecodingError.h"
#include "Common/HostPort.h"
#include "Nodes/ServerGroup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using json = nlohmann::json;

const char* const kId = "6F1C0F3E-5B7A-4E53-9D43-1A2B3C4D5E6F";
const char* const kGroupId = "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9";

// Holds just the six keys a server cannot be read without: the reject rows further down erase each
// in turn and expect a failure. The braces become a JSON object because every inner list is a pair
// that starts with a string.
json minimalServer() {
  return {{"id", kId}, {"name", "HKG 1"}, {"country", "香港"}, {"flag", "hk"}, {"ip", "203.0.113.5"}, {"port", 443}};
}

// ---- PingStatus ----

struct PingReadRow {
  // Becomes the suffix of the test's name, so it must be unique among the rows and use only
  // letters, digits and underscores.
  const char* name;
  const char* input;
  PingStatus expected;
  // Differs from the input where reading drops something: timeout comes back as unavailable, and a
  // value beside idle disappears.
  const char* writtenBack;
};

class PingStatusReadTest : public ::testing::TestWithParam<PingReadRow> {};

TEST_P(PingStatusReadTest, ReadsAndWritesBack) {
  const PingStatus status = PingStatus::fromJson(json::parse(GetParam().input));
  EXPECT_EQ(status, GetParam().expected);
  // Both sides are parsed JSON, so key order and spacing do not affect the comparison.
  EXPECT_EQ(status.toJson(), json::parse(GetParam().writtenBack));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PingStatusReadTest,
    ::testing::Values(PingReadRow{"result", R"({"type":"result","value":85})", PingStatus::result(85),
                                  R"({"type":"result","value":85})"},
                      PingReadRow{"idle", R"({"type":"idle"})", PingStatus::idle(), R"({"type":"idle"})"},
                      PingReadRow{"testing", R"({"type":"testing"})", PingStatus::testing(), R"({"type":"testing"})"},
                      PingReadRow{"unavailable", R"({"type":"unavailable"})", PingStatus::unavailable(),
                                  R"({"type":"unavailable"})"},
                      PingReadRow{"timeout_reads_as_unavailable", R"({"type":"timeout"})", PingStatus::unavailable(),
                                  R"({"type":"unavailable"})"},
                      PingReadRow{"value_ignored_for_idle", R"({"type":"idle","value":3})", PingStatus::idle(),
                                  R"({"type":"idle"})"}),
    [](const auto& info) { return std::string(info.param.name); });

class PingStatusRejectTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(PingStatusRejectTest, FailsTheRead) {
  EXPECT_THROW(PingStatus::fromJson(json::parse(GetParam().second)), DecodingError);
}

// A result needs a whole number: 8.5 and the text "85" are refused rather than rounded or
// converted. An unknown type is an error too, not a fallback to idle.
INSTANTIATE_TEST_SUITE_P(Rows, PingStatusRejectTest,
                         ::testing::Values(std::pair{"unknown_type", R"({"type":"slow"})"},
                                           std::pair{"result_without_value", R"({"type":"result"})"},
                                           std::pair{"result_with_text_value", R"({"type":"result","value":"85"})"},
                                           std::pair{"result_with_fraction", R"({"type":"result","value":8.5})"},
                                           std::pair{"no_type", R"({"value":85})"},
                                           std::pair{"not_an_object", R"("idle")"}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(PingStatusEquality, ComparesCaseAndValue) {
  EXPECT_EQ(PingStatus::result(85), PingStatus::result(85));
  EXPECT_NE(PingStatus::result(85), PingStatus::result(86));
  EXPECT_NE(PingStatus::idle(), PingStatus::testing());
  // The default matters because a server read without a pingStatus key ends up with this same idle
  // state.
  EXPECT_EQ(PingStatus(), PingStatus::idle());
}

// ---- Server ----

TEST(ServerJson, MinimalServerReadsWithDefaultsAndWritesOnlyPresentKeys) {
  const Server server = Server::fromJson(minimalServer());
  EXPECT_EQ(server.id, QUuid::fromString(QString::fromLatin1(kId)));
  EXPECT_EQ(server.country, QStringLiteral("香港"));
  EXPECT_EQ(server.pingStatus, PingStatus::idle());
  // This asks whether the optionals are set, not what they hold, so a key wrongly read as 0 would
  // still fail here.
  EXPECT_FALSE(server.displayId || server.icao || server.serverLatencyMs || server.latencyMinMs ||
               server.latencyMeasuredAt);

  json expected = minimalServer();
  // The ping state is written even though the input had none, while unset optionals are left out
  // rather than written as null.
  expected["pingStatus"] = {{"type", "idle"}};
  EXPECT_EQ(server.toJson(), expected);
}

// Null counts as a missing key, unlike a value of the wrong type: a number for icao or a text for
// latencyMeasuredAt fails the read in the reject rows.
TEST(ServerJson, NullPingStatusAndNullOptionalsReadAsAbsent) {
  json object = minimalServer();
  object["pingStatus"] = nullptr;
  object["displayId"] = nullptr;
  object["icao"] = nullptr;
  object["latencyMeasuredAt"] = nullptr;
  const Server server = Server::fromJson(object);
  EXPECT_EQ(server.pingStatus, PingStatus::idle());
  EXPECT_FALSE(server.displayId || server.icao || server.latencyMeasuredAt);
}

TEST(ServerJson, FullServerRoundTripsExactly) {
  json object = minimalServer();
  object["pingStatus"] = {{"type", "result"}, {"value", 85}};
  object["displayId"] = 12;
  object["icao"] = "VHHH";
  object["serverLatencyMs"] = 12;
  object["latencyMinMs"] = 80;
  object["latencyMeasuredAt"] = 768123456.789012;
  const Server server = Server::fromJson(object);
  // Compared without tolerance, so the date has to pass through as the same double, with no
  // rounding to whole or milliseconds.
  EXPECT_EQ(server.latencyMeasuredAt->secondsSinceReference, 768123456.789012);
  EXPECT_EQ(server.toJson(), object);
  EXPECT_EQ(server.toJson()["id"], kId) << "ids are written upper-case";
}

// QUuid ignores letter case when parsing, and its toString gives lower case in braces by default,
// so the writer has to produce the upper-case, brace-free form itself.
TEST(ServerJson, LowerCaseIdIsWrittenUpperCase) {
  json object = minimalServer();
  object["id"] = "6f1c0f3e-5b7a-4e53-9d43-1a2b3c4d5e6f";
  EXPECT_EQ(Server::fromJson(object).toJson()["id"], kId);
}

class ServerRejectTest : public ::testing::TestWithParam<std::pair<const char*, json>> {};

TEST_P(ServerRejectTest, FailsTheWholeRead) { EXPECT_THROW(Server::fromJson(GetParam().second), DecodingError); }

json without(const char* key) {
  json object = minimalServer();
  object.erase(key);
  return object;
}

// Assigning through operator[] overwrites a key or inserts it, so this serves both port, which the
// minimal object has, and icao, which it lacks.
json with(const char* key, json value) {
  json object = minimalServer();
  object[key] = std::move(value);
  return object;
}

// One bad key fails the whole server, even an optional one such as icao. The id in braces is a
// form QUuid would accept by itself, so the reader must be stricter than QUuid.
INSTANTIATE_TEST_SUITE_P(
    Rows, ServerRejectTest,
    ::testing::Values(std::pair{"missing_id", without("id")}, std::pair{"missing_name", without("name")},
                      std::pair{"missing_country", without("country")}, std::pair{"missing_flag", without("flag")},
                      std::pair{"missing_ip", without("ip")}, std::pair{"missing_port", without("port")},
                      std::pair{"port_as_text", with("port", "443")}, std::pair{"id_not_a_uuid", with("id", "node-1")},
                      std::pair{"id_in_braces", with("id", std::string("{") + kId + "}")},
                      std::pair{"unknown_ping_type", with("pingStatus", json{{"type", "slow"}})},
                      std::pair{"date_as_text", with("latencyMeasuredAt", "2024-01-01")},
                      std::pair{"icao_as_number", with("icao", 5)}),
    [](const auto& info) { return std::string(info.param.first); });

TEST(ServerIdentity, EqualByIdWhateverTheLatency) {
  Server a = Server::fromJson(minimalServer());
  Server b = a;
  b.pingStatus = PingStatus::result(300);
  b.latencyMinMs = 290;
  EXPECT_EQ(a, b);
  // Equal servers must hash alike, or a QHash or QSet could miss an entry whose latency has
  // changed since it was inserted.
  EXPECT_EQ(qHash(a), qHash(b));
  b.id = QUuid::createUuid();
  EXPECT_NE(a, b);
}

// ---- pingText ----

struct PingTextRow {
  const char* name;
  PingStatus status;
  // Without a value, latencyMeasuredAt stays unset, which is a case of its own and not an age of
  // zero.
  std::optional<double> measuredSecondsAgo;
  const char* expected;  // untranslated keys come back as the key; formats take the number
};

class PingTextTest : public ::testing::TestWithParam<PingTextRow> {};

TEST_P(PingTextTest, ChoosesTheText) {
  // A fixed clock keeps the age exact: 300 seconds earlier is 759999700, which a double holds
  // without error, so the row on the limit cannot flicker.
  const ReferenceDate now{760000000.0};
  Server server = Server::fromJson(minimalServer());
  server.pingStatus = GetParam().status;
  if (GetParam().measuredSecondsAgo) server.latencyMeasuredAt = now.addingSeconds(-*GetParam().measuredSecondsAgo);
  EXPECT_EQ(server.pingText(now).toStdString(), GetParam().expected);
}

// A result turns stale once its age reaches 300 seconds: 299 still gives the plain format, 300 the
// stale one. A result with no date counts as fresh.
INSTANTIATE_TEST_SUITE_P(
    Rows, PingTextTest,
    ::testing::Values(PingTextRow{"idle", PingStatus::idle(), std::nullopt, "node.pingPending"},
                      PingTextRow{"testing", PingStatus::testing(), std::nullopt, "..."},
                      PingTextRow{"unavailable", PingStatus::unavailable(), std::nullopt, "node.pingUnavailable"},
                      PingTextRow{"result_without_date", PingStatus::result(85), std::nullopt, "node.latencyFormat"},
                      PingTextRow{"result_299s_ago", PingStatus::result(85), 299.0, "node.latencyFormat"},
                      PingTextRow{"result_300s_ago_is_stale", PingStatus::result(85), 300.0,
                                  "node.latencyStaleFormat"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ServerGroup ----

TEST(ServerGroupJson, MissingIsExpandedAndGroupIdReadAsDefaults) {
  const json object = {{"id", kGroupId}, {"name", "香港"}, {"flag", "hk"}, {"servers", json::array({minimalServer()})}};
  const ServerGroup group = ServerGroup::fromJson(object);
  EXPECT_FALSE(group.isExpanded);
  EXPECT_FALSE(group.groupId);
  ASSERT_EQ(group.servers.size(), 1u);
  const json written = group.toJson();
  // The two defaults are written differently: an unset groupId leaves no key, but isExpanded is
  // written even when false.
  EXPECT_FALSE(written.contains("groupId"));
  EXPECT_EQ(written["isExpanded"], false);
}

// A missing servers key is an error, not an empty list, and one unreadable server rejects its
// whole group instead of being skipped.
TEST(ServerGroupJson, RejectsAGroupWithoutServersOrWithABadServer) {
  const json base = {{"id", kGroupId}, {"name", "香港"}, {"flag", "hk"}, {"servers", json::array()}};
  json noServers = base;
  noServers.erase("servers");
  EXPECT_THROW(ServerGroup::fromJson(noServers), DecodingError);
  json badServer = base;
  badServer["servers"] = json::array({without("port")});
  EXPECT_THROW(ServerGroup::fromJson(badServer), DecodingError);
}

TEST(ServerGroupJson, StoredListRoundTripsByteForByte) {
  // This takes a copy, because mockGroups hands out one shared list; the changes below must not
  // reach other tests.
  std::vector<ServerGroup> groups = ServerGroup::mockGroups();
  groups[0].isExpanded = true;
  groups[0].servers[0].latencyMeasuredAt = ReferenceDate{768000000.25};
  groups[0].servers[1].pingStatus = PingStatus::unavailable();
  const QByteArray stored = ServerGroup::encodeList(groups);
  const std::vector<ServerGroup> restored = ServerGroup::decodeList(stored);
  EXPECT_EQ(ServerGroup::encodeList(restored), stored);
  ASSERT_EQ(restored.size(), groups.size());
  // A field that encodeList dropped would be absent from both byte strings and still compare
  // equal, so the restored values are checked directly as well.
  EXPECT_EQ(restored[0].servers[1].pingStatus, PingStatus::unavailable());
  EXPECT_TRUE(restored[0].isExpanded);
}

// The first text is valid JSON of the wrong kind and the second is not JSON at all; both surface
// as DecodingError, so a caller has one type to catch.
TEST(ServerGroupJson, ListThatIsNotAnArrayFails) {
  EXPECT_THROW(ServerGroup::decodeList("{}"), DecodingError);
  EXPECT_THROW(ServerGroup::decodeList("not json"), DecodingError);
}

TEST(MockGroups, SixPlaceholderGroupsThatCannotBeMeasured) {
  const auto& groups = ServerGroup::mockGroups();
  ASSERT_EQ(groups.size(), 6u);
  // The order is part of the check: the indexes used further down rely on it, 0 being JP and 3
  // being HK.
  const QStringList regions = {"JP", "SG", "US", "HK", "DE", "KR"};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(groups[i].groupId, regions[static_cast<qsizetype>(i)]);
    EXPECT_EQ(groups[i].flag, regions[static_cast<qsizetype>(i)].toLower());
    for (const Server& server : groups[i].servers) {
      // With no address and port 0 there is nothing to connect to, so the ping results have to
      // come preset.
      EXPECT_TRUE(server.ip.isEmpty());
      EXPECT_EQ(server.port, 0);
      EXPECT_EQ(server.country, regions[static_cast<qsizetype>(i)]);
      EXPECT_TRUE(server.pingStatus.isResult());
    }
  }
  EXPECT_EQ(groups[0].servers[0].name, QStringLiteral("HND 12"));
  EXPECT_EQ(groups[3].servers[0].pingStatus, PingStatus::result(38));
  EXPECT_EQ(&ServerGroup::mockGroups(), &groups) << "built once";
  const auto& all = Server::mockServers();
  ASSERT_EQ(all.size(), 9u);
  // The flat list keeps group order: it starts with the first server of group 0 and ends with the
  // first server of group 5.
  EXPECT_EQ(all.front().id, groups[0].servers[0].id);
  EXPECT_EQ(all.back().id, groups[5].servers[0].id);
  EXPECT_EQ(ServerGroup::allServers().size(), all.size());
}

}  // namespace
