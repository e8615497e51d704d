// Text form of the routing lists: line handling, suffix normalisation, CIDR lines, block list.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "RulesTestSupport.h"
#include "rules/Rules.h"

namespace vesk::rules {
namespace {

// One list text and the entries it must yield, in their text form.
struct TextCase {
  // Used in the generated test name, so it has to be unique within its suite.
  const char* name;
  std::string text;
  std::vector<std::string> want;
};

// Rows print as their names in test listings.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// This suite and the one for address ranges share the row type but each needs its own class, so
// that its rows are bound to its own test body.
class ParseSuffixesTest : public ::testing::TestWithParam<TextCase> {};

// Whole vectors are compared, so order, duplicates and dropped lines all count.
TEST_P(ParseSuffixesTest, YieldsNormalisedSuffixes) { EXPECT_EQ(ParseSuffixes(GetParam().text), GetParam().want); }

// The rows fix the order of steps: trim, skip blanks and comments, then drop a single trailing
// dot. " qq.com.\t" loses its tab first, which brings the dot to the end, and "a.b.." keeps one of
// its two dots. Trimming knows the UTF-8 forms of U+00A0 and U+3000, while lower-casing changes
// ASCII letters and leaves the bytes C3 84 as they are.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseSuffixesTest,
    ::testing::Values(TextCase{"CapitalsDotBlankCarriageReturn", "Example.COM. \r\n", {"example.com"}},
                      TextCase{"OnlyOneTrailingDotDropped", "a.b..\n", {"a.b."}},
                      TextCase{"DotDroppedAfterTrimNotBefore", " qq.com.\t\n", {"qq.com"}},
                      TextCase{"HashOnlyAndHashTextSkipped", "#\n#comment\nb.cn\n", {"b.cn"}},
                      TextCase{"IndentedCommentSkippedAfterTrim", "  #x\nc.cn\n", {"c.cn"}},
                      TextCase{"HashInsideLineKept", "a#b.cn\n", {"a#b.cn"}},
                      TextCase{"EmptyAndBlankLinesSkipped", "\n   \n\r\nd.cn", {"d.cn"}},
                      TextCase{"OrderAndDuplicatesKept", "b.cn\na.cn\nb.cn\n", {"b.cn", "a.cn", "b.cn"}},
                      TextCase{"NoFinalLineFeed", "x.cn\ny.cn", {"x.cn", "y.cn"}},
                      TextCase{"CarriageReturnsOnlyDoNotSplit", "a.cn\rb.cn\n", {"a.cn\rb.cn"}},
                      TextCase{"NoBreakSpaceTrimmed", "\xC2\xA0z.cn\xE3\x80\x80\n", {"z.cn"}},
                      TextCase{"NonAsciiBytesUntouched", "\xC3\x84.CN\n", {"\xC3\x84.cn"}},
                      TextCase{"EmptyText", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormalizeNameTest, MatchesSuffixLineForm) {
  EXPECT_EQ(NormalizeName("  WWW.Baidu.COM. "), "www.baidu.com");
  EXPECT_EQ(NormalizeName("host"), "host");
  // A lone dot is not blank when trimmed, and it becomes empty once the trailing dot goes. Callers
  // can therefore get an empty name from input that was not empty.
  EXPECT_EQ(NormalizeName("."), "");
}

class ParseCNIPsTest : public ::testing::TestWithParam<TextCase> {};

// Networks are compared by their canonical text, so a mismatch prints readable CIDR strings.
TEST_P(ParseCNIPsTest, YieldsMaskedNetworks) { EXPECT_EQ(netTexts(ParseCNIPs(GetParam().text)), GetParam().want); }

// A line that does not parse is dropped and the lines after it are still read. Mapped networks
// turn into IPv4 by taking 96 off the prefix: 104 gives /8 and 96 gives /0. At /80 the prefix ends
// before the ffff group, so masking clears that group and the result remains the IPv6 network
// ::/80.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCNIPsTest,
    ::testing::Values(
        TextCase{"HostBitsMaskedAway", "10.1.2.3/8\n", {"10.0.0.0/8"}},
        TextCase{"NoPrefixLengthSkipped", "10.1.2.3\n1.0.1.0/24\n", {"1.0.1.0/24"}},
        TextCase{"IPv6Masked", "2400:DA00::1/32\r\n", {"2400:da00::/32"}},
        TextCase{"PrefixTooLongSkipped", "1.2.3.4/33\n::/129\n::/128\n", {"::/128"}},
        TextCase{"GarbageSkipped",
                 "x/8\n1.2.3/24\n1.2.3.4/-1\n1.2.3.4/\n1.2.3.4/8a\n01.2.3.4/8\n1.2.3.4 /8\n"
                 "fe80::1%eth0/64\n",
                 {}},
        TextCase{"CommentsAndBlanksSkipped", "# ranges\n\n  #10.0.0.0/8\n 1.0.8.0/21 \n", {"1.0.8.0/21"}},
        TextCase{"ZeroPrefixes", "1.2.3.4/0\n2001:db8::/0\n", {"0.0.0.0/0", "::/0"}},
        TextCase{"MappedNetworkBecomesIPv4", "::ffff:10.1.2.3/104\n::ffff:0:0/96\n", {"10.0.0.0/8", "0.0.0.0/0"}},
        TextCase{"WideIPv6NetworkStaysIPv6", "::ffff:10.1.2.3/80\n", {"::/80"}},
        TextCase{
            "OrderAndDuplicatesKept", "2.0.0.0/8\n1.0.0.0/8\n2.0.0.0/8\n", {"2.0.0.0/8", "1.0.0.0/8", "2.0.0.0/8"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseCNIPsLineTest, EmbeddedNulDoesNotHideGarbage) {
  const std::string line("1.2.3.4\0junk/8\n", 15);
  EXPECT_TRUE(ParseCNIPs(line).empty());
}

TEST(ParseBlocklistTest, SplitsNetworksFromDomains) {
  const Blocklist b = ParseBlocklist("# blocked\n192.168.7.9/16\nAds.Example.COM.\n10.0.0.1\n::1/128\n");
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(netTexts(b.IPs), (std::vector<std::string>{"192.168.0.0/16", "::1/128"}));
  // An address without a prefix length is not a network, so it lands among the domains.
  EXPECT_EQ(b.Domains, (std::vector<std::string>{"ads.example.com", "10.0.0.1"}));
}

TEST(ParseBundleTest, EachTextGoesToItsParser) {
  // All four parameters are texts, so swapped arguments would still compile; the distinct contents
  // reveal a mix-up. "nope" vanishes from the range list, whereas the block list would have kept
  // such a line as a domain.
  const Bundle b = ParseBundle("A.cn\n", "B.com.\n", "c.net\n1.1.1.1/24\n", "1.0.1.0/24\nnope\n");
  EXPECT_EQ(b.CN, std::vector<std::string>{"a.cn"});
  EXPECT_EQ(b.INTL, std::vector<std::string>{"b.com"});
  EXPECT_EQ(b.Blocklist.Domains, std::vector<std::string>{"c.net"});
  EXPECT_EQ(netTexts(b.Blocklist.IPs), std::vector<std::string>{"1.1.1.0/24"});
  EXPECT_EQ(netTexts(b.CNIPs), std::vector<std::string>{"1.0.1.0/24"});
}

}  // namespace
}  // namespace vesk::rules
