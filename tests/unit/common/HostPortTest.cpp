/*
 * Pins down how host and port text is handled, in three tables of rows. One joins a host and a
 * port into a key, one decides whether a string is a literal address, and one strips square
 * brackets. Brackets tie them together: an IPv6 host needs them before a port, yet may arrive with
 * or without them.
 */
#include "Common/HostPort.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ---- hostPort ----

struct HostPortRow {
  // Used as the test name suffix, so it has to be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* host;
  std::int64_t port;
  const char* expected;
};

class HostPortTest : public ::testing::TestWithParam<HostPortRow> {};

TEST_P(HostPortTest, FormsTheKey) {
  EXPECT_EQ(hostPort(QString::fromUtf8(GetParam().host), GetParam().port).toStdString(), GetParam().expected);
}

// Without brackets, ::1 and port 443 would run together as ::1:443, which reads as an address. An
// empty host gets none: with port 0 the key is just :0.
INSTANTIATE_TEST_SUITE_P(Rows, HostPortTest,
                         ::testing::Values(HostPortRow{"ipv4", "203.0.113.5", 443, "203.0.113.5:443"},
                                           HostPortRow{"ipv6_loopback", "::1", 443, "[::1]:443"},
                                           HostPortRow{"ipv6_full", "2001:db8::8", 8443, "[2001:db8::8]:8443"},
                                           HostPortRow{"already_bracketed_keeps_one_pair", "[::1]", 443, "[::1]:443"},
                                           HostPortRow{"host_name", "node.example", 80, "node.example:80"},
                                           HostPortRow{"empty_host", "", 0, ":0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- IP literal test ----

class IPLiteralTest : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(IPLiteralTest, AcceptsOnlyAddresses) {
  EXPECT_EQ(isIPLiteral(QString::fromUtf8(GetParam().first)), GetParam().second) << GetParam().first;
}

// One pair of brackets is allowed, even round IPv4, but not two. The short form 127.1 and an
// address with a zone such as %lo are refused. Rows are named by index because gtest names cannot
// hold dots or colons.
INSTANTIATE_TEST_SUITE_P(Rows, IPLiteralTest,
                         ::testing::Values(std::pair{"127.0.0.1", true}, std::pair{"::1", true},
                                           std::pair{"[::1]", true}, std::pair{"2001:db8::1", true},
                                           std::pair{"[]", false}, std::pair{"", false}, std::pair{"localhost", false},
                                           std::pair{"node.example", false}, std::pair{"127.1", false},
                                           std::pair{"[127.0.0.1]", true}, std::pair{"[[::1]]", false},
                                           std::pair{"fe80::1%lo", false}),
                         [](const auto& info) { return "row" + std::to_string(info.index); });

// ---- brackets ----

struct BracketRow {
  const char* name;
  const char* host;
  const char* expected;
};

class WithoutBracketsTest : public ::testing::TestWithParam<BracketRow> {};

TEST_P(WithoutBracketsTest, TakesOffOneEnclosingPair) {
  EXPECT_EQ(withoutBrackets(QString::fromUtf8(GetParam().host)).toStdString(), GetParam().expected);
}

// Both brackets must be there with something between them, so [] and [::1 come back unchanged.
// Only the outer pair goes: [[::1]] becomes [::1].
INSTANTIATE_TEST_SUITE_P(Rows, WithoutBracketsTest,
                         ::testing::Values(BracketRow{"ipv6", "[::1]", "::1"}, BracketRow{"plain_ipv6", "::1", "::1"},
                                           BracketRow{"empty_pair_stays", "[]", "[]"},
                                           BracketRow{"only_one_pair", "[[::1]]", "[::1]"},
                                           BracketRow{"open_only", "[::1", "[::1"}, BracketRow{"empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
