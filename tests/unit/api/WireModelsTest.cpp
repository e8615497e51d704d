/*
 * Checks the JSON wire models in both directions: which replies decode, what missing fields turn
 * into, and which keys encoding writes. decodeReply takes raw bytes and either yields a complete
 * model or throws DecodingError, so one bad field refuses the whole reply. Several models are
 * compared after a round trip through toJson and decode, and request bodies against exact JSON.
 * decodeCapped reads a node list, keeps a limited number of nodes and reports how many were
 * listed.
 */
#include "API/APIRequests.h"
#include "API/BenefitResponse.h"
#include "API/EndpointsResponse.h"
#include "API/InviteCodeResponse.h"
#include "API/InviteOverviewResponse.h"
#include "API/JsonFields.h"
#include "API/OKResponse.h"
#include "API/TicketResponse.h"
#include "API/TokenResponse.h"
#include "API/UserResponse.h"

#include <gtest/gtest.h>

#include <functional>

using JsonFields::decodeReply;
using nlohmann::json;

namespace {

// Valid token fields without the enclosing braces, so what a row appends decides whether the reply
// decodes; that text must begin with a comma.
const char* const tokenBase = R"("uid":"u1","token":"t","session_key":"k")";

QByteArray tokenReply(const std::string& extra) {
  return QByteArray::fromStdString("{" + std::string(tokenBase) + extra + "}");
}

}  // namespace

TEST(WireModels, DecodeAcceptsAndRefusesAsAWhole) {
  struct Row {
    const char* name;
    // The closure hides the model type and drops the result, so one table can hold different
    // models and judge them by whether they throw.
    std::function<void()> decode;
    bool ok;
  };
  // The session id is an unsigned 32-bit whole number: 4294967295 passes, one more is refused, and
  // so is 1.5, while 7.0 passes because its value is whole. The key ok must be there, but its
  // value does not decide whether the reply decodes.
  const Row rows[] = {
      {"session id at the 32-bit maximum",
       [] { decodeReply<TokenResponse>(tokenReply(R"(,"session_id":4294967295)")); }, true},
      {"session id as whole float", [] { decodeReply<TokenResponse>(tokenReply(R"(,"session_id":7.0)")); }, true},
      {"session id above 32 bits", [] { decodeReply<TokenResponse>(tokenReply(R"(,"session_id":4294967296)")); },
       false},
      {"negative session id", [] { decodeReply<TokenResponse>(tokenReply(R"(,"session_id":-1)")); }, false},
      {"fractional session id", [] { decodeReply<TokenResponse>(tokenReply(R"(,"session_id":1.5)")); }, false},
      {"session id as text", [] { decodeReply<TokenResponse>(tokenReply(R"(,"session_id":"5")")); }, false},
      {"session id null", [] { decodeReply<TokenResponse>(tokenReply(R"(,"session_id":null)")); }, false},
      {"kicked without platform",
       [] { decodeReply<TokenResponse>(tokenReply(R"(,"session_id":1,"kicked":{"name":"Mac"})")); }, false},
      {"newreg as number", [] { decodeReply<TokenResponse>(tokenReply(R"(,"session_id":1,"newreg":1)")); }, false},
      {"profile without status", [] { decodeReply<UserResponse>(R"({"uid":"u"})"); }, false},
      {"profile without uid", [] { decodeReply<UserResponse>(R"({"status":0})"); }, false},
      {"membership without vip", [] { decodeReply<BenefitResponse>(R"({"vip_ends_at":"2030-01-01"})"); }, false},
      {"ok false is still OK", [] { decodeReply<OKResponse>(R"({"ok":false})"); }, true},
      {"ok missing", [] { decodeReply<OKResponse>("{}"); }, false},
      {"empty body", [] { decodeReply<OKResponse>(""); }, false},
      {"not JSON", [] { decodeReply<OKResponse>("ok"); }, false},
      {"ticket expiry as text",
       [] { decodeReply<TicketResponse>(R"({"ticket":"t","expires_in":"300","redirect_url":"u"})"); }, false},
      {"node without ip",
       [] {
         decodeReply<EndpointsResponse>(R"({"groups":[{"group_id":"HK","endpoints":[{"display_id":1,"port":1}]}]})");
       },
       false},
      {"node without port",
       [] {
         decodeReply<EndpointsResponse>(R"({"groups":[{"group_id":"HK","endpoints":[{"display_id":1,"ip":"a"}]}]})");
       },
       false},
      {"node without display id",
       [] { decodeReply<EndpointsResponse>(R"({"groups":[{"group_id":"HK","endpoints":[{"ip":"a","port":1}]}]})"); },
       false},
      {"latency as text",
       [] {
         // A latency may be missing, but when present its type still counts; text is not replaced
         // by the default.
         decodeReply<EndpointsResponse>(
             R"({"groups":[{"group_id":"HK","endpoints":[{"display_id":1,"ip":"a","port":1,"latency_ms":"5"}]}]})");
       },
       false},
      {"port beyond 64 bits",
       [] {
         // The port is 2 to the power 63, one above the largest signed 64-bit integer, so it must
         // be refused and not wrapped to a negative number.
         decodeReply<EndpointsResponse>(
             R"({"groups":[{"group_id":"HK","endpoints":[{"display_id":1,"ip":"a","port":9223372036854775808}]}]})");
       },
       false},
      {"groups missing", [] { decodeReply<EndpointsResponse>("{}"); }, false},
      {"invite codes not a list", [] { decodeReply<InviteOverviewResponse>(R"({"codes":{}})"); }, false},
      {"invite code without ok", [] { decodeReply<InviteCodeResponse>(R"({"code":"A"})"); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.ok) {
      EXPECT_NO_THROW(row.decode());
    } else {
      // Errors of the JSON parser itself, as for the empty body, must surface as DecodingError
      // too.
      EXPECT_THROW(row.decode(), DecodingError);
    }
  }
}

TEST(WireModels, OptionalKeysTakeTheirDefaultsAndExtraKeysAreIgnored) {
  const auto token = decodeReply<TokenResponse>(tokenReply(R"(,"session_id":4294967295,"extra":{"deep":[1]})"));
  EXPECT_EQ(token.sessionID, 4294967295u);
  // haspwd is an optional, so true here would mean present: an absent flag and a sent false stay
  // distinct, as the next reply shows.
  EXPECT_FALSE(token.newreg || token.haspwd || token.kicked);

  const auto kicked = decodeReply<TokenResponse>(
      tokenReply(R"(,"session_id":1,"haspwd":false,"kicked":{"name":"Mac","platform":"macos","x":1})"));
  EXPECT_EQ(kicked.haspwd, false);
  EXPECT_EQ(kicked.kicked, (KickedDevice{"Mac", "macos"}));

  const auto nodes = decodeReply<EndpointsResponse>(R"({"groups":[{"group_id":"JP","x":true,"endpoints":[
      {"display_id":12,"ip":"2001:db8::1","port":443},
      {"display_id":13,"icao":null,"ip":"192.0.2.1","port":8443,"latency_ms":null,"load_pct":7}]}]})");
  ASSERT_EQ(nodes.groups.size(), 1u);
  EXPECT_EQ(nodes.groups[0].groupId, "JP");
  // A missing icao becomes empty text and a missing latency_ms becomes 9999, and the nulls in the
  // next node do the same; load_pct has no default and stays absent.
  EXPECT_EQ(nodes.groups[0].endpoints[0], (EndpointInfo{12, "", "2001:db8::1", 443, 9999, std::nullopt}));
  EXPECT_EQ(nodes.groups[0].endpoints[1], (EndpointInfo{13, "", "192.0.2.1", 8443, 9999, 7}));

  // An empty object is enough here: the numbers become 0 and the list empty, whereas an endpoints
  // reply without groups is refused.
  EXPECT_EQ(decodeReply<InviteOverviewResponse>("{}"), (InviteOverviewResponse{0, 0, 0, {}}));
  const auto membership = decodeReply<BenefitResponse>(R"({"vip":false})");
  EXPECT_FALSE(membership.vip);
  EXPECT_FALSE(membership.vipEndsAt || membership.expiresAt);
  const auto profile = decodeReply<UserResponse>(R"({"uid":"u","status":3,"nickname":null})");
  EXPECT_EQ(profile.status, 3);
  EXPECT_FALSE(profile.nickname);
}

TEST(WireModels, ReplyModelsEncodeWithTheirKeysAndDecodeBack) {
  const TokenResponse token{"u", "t", 4294967295u, "k", true, std::nullopt, KickedDevice{"Mac", "macos"}};
  const json encoded = token.toJson();
  EXPECT_FALSE(encoded.contains("haspwd"));  // absent optionals are left out
  EXPECT_EQ(encoded.at("session_id"), 4294967295u);
  EXPECT_EQ(TokenResponse::decode(encoded), token);

  const EndpointsResponse nodes{{EndpointGroup{"HK", {EndpointInfo{1, "VHHH", "203.0.113.1", 443, 38, 42}}}}};
  // A round trip alone would miss a key misspelled in both directions, so one wire name is checked
  // directly.
  EXPECT_EQ(nodes.toJson().at("groups")[0].at("endpoints")[0].at("load_pct"), 42);
  EXPECT_EQ(EndpointsResponse::decode(nodes.toJson()), nodes);
  const TicketResponse ticket{"tk", 300, "https://a.example"};
  EXPECT_EQ(TicketResponse::decode(ticket.toJson()), ticket);
}

TEST(WireModels, RequestBodiesWriteExactlyTheirKeys) {
  const DevicePayload device{"D1", "Mac", "macos"};
  struct Row {
    const char* name;
    json encoded;
    json expected;
  };
  // An absent optional leaves its key out, but an empty password is still written. The user value
  // is JSON text carried as a string, so it must not turn into a nested object.
  const Row rows[] = {
      {"change password without old", ChangePasswordRequest{std::nullopt, "n"}.toJson(), {{"new_pwd", "n"}}},
      {"change password with old", ChangePasswordRequest{"o", ""}.toJson(), {{"old_pwd", "o"}, {"new_pwd", ""}}},
      {"apple without user",
       AppleLoginRequest{"it", "n", "macstore", std::nullopt, device}.toJson(),
       {{"identity_token", "it"}, {"nonce", "n"}, {"cnl", "macstore"}, {"device", device.toJson()}}},
      {"apple with user",
       AppleLoginRequest{"it", "n", "macstore", R"({"name":{}})", device}.toJson(),
       {{"identity_token", "it"},
        {"nonce", "n"},
        {"cnl", "macstore"},
        {"user", R"({"name":{}})"},
        {"device", {{"did", "D1"}, {"name", "Mac"}, {"platform", "macos"}}}}},
      {"login with empty password",
       LoginRequest{"a@b", "", "macstore", device}.toJson(),
       {{"email", "a@b"}, {"pwd", ""}, {"cnl", "macstore"}, {"device", device.toJson()}}},
      {"invite bind", InviteBindRequest{"ABC"}.toJson(), {{"invite_code", "ABC"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // JSON objects compare by keys and values, so a surplus key fails while their order does not
    // matter.
    EXPECT_EQ(row.encoded, row.expected);
  }
  EXPECT_EQ(DevicePayload::decode(device.toJson()), device);
}

TEST(WireModels, ANodeListIsCutToItsFirstNodesWhileItIsRead) {
  const auto node = [](std::int64_t id) { return EndpointInfo{id, "VHHH", "127.0.0.1", 1000 + id, 30, std::nullopt}; };
  // Groups of 2, 3 and 2 nodes, a nested object under a node and an empty group at the end.
  json list =
      EndpointsResponse{{EndpointGroup{"HK", {node(1), node(2)}}, EndpointGroup{"JP", {node(3), node(4), node(5)}},
                         EndpointGroup{"US", {node(6), node(7)}}, EndpointGroup{"SG", {}}}}
          .toJson();
  // The unknown nested object sits in the first node, which is kept under each cap below, so
  // skipping it must not disturb that node's fields or the count.
  list["groups"][0]["endpoints"][0]["extra"] = {{"nested", {{"deeper", 1}}}};
  const QByteArray body = QByteArray::fromStdString(list.dump());
  struct Row {
    const char* name;
    std::size_t cap;
    std::vector<std::pair<std::string, std::size_t>> kept;  // group id, nodes kept
  };
  // With a cap of 4, HK takes 2 nodes and JP the remaining 2; US had nodes but keeps none, so it
  // goes, while SG was empty in the reply and stays. With a cap of 2 the limit is used up by HK,
  // so JP and US both go.
  const Row rows[] = {
      {"a cap past the list keeps everything", 10, {{"HK", 2}, {"JP", 3}, {"US", 2}, {"SG", 0}}},
      {"a cap inside a group keeps that group's first nodes", 4, {{"HK", 2}, {"JP", 2}, {"SG", 0}}},
      {"a cap at a group's end drops the groups after it", 2, {{"HK", 2}, {"SG", 0}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::size_t listed = 0;
    const EndpointsResponse reply = EndpointsResponse::decodeCapped(body, row.cap, listed);
    // The count covers nodes dropped by the cap as well: 2 + 3 + 2 + 0 is 7 for each row.
    EXPECT_EQ(listed, 7u);
    std::vector<std::pair<std::string, std::size_t>> kept;
    for (const auto& group : reply.groups) kept.emplace_back(group.groupId, group.endpoints.size());
    EXPECT_EQ(kept, row.kept);
    EXPECT_EQ(reply.groups.at(0).endpoints.at(0), node(1));
  }
  std::size_t listed = 0;
  // Broken JSON throws even though no node has been reached and the cap is not used up.
  EXPECT_THROW(EndpointsResponse::decodeCapped("{\"groups\":[", 2, listed), DecodingError);
}
