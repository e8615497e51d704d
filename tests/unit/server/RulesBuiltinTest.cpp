// The built-in lists compiled into the core: their exact text form and a few known facts.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "protocol/IPAddress.h"
#include "rules/IPRangeSet.h"
#include "rules/Rules.h"

namespace vesk::rules {
namespace {

// Splits at line feeds without copying, so the views are valid as long as the text is. A final
// line feed adds no empty entry: "a\nb\n" gives "a" and "b". Without one, find returns npos and
// substr takes the whole rest.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    out.push_back(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
  }
  return out;
}

// Every line a plain entry: no comment, no blank, no white space, ended by a line feed.
void expectPlainLines(std::string_view text) {
  // back() on an empty view is undefined, hence the ASSERT. It leaves this helper but not the
  // calling test, which carries on.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  for (std::string_view l : lines(text)) {
    EXPECT_FALSE(l.empty());
    EXPECT_EQ(l.find_first_of(" \t\r#"), std::string_view::npos) << l;
  }
}

TEST(BuiltinSuffixesTest, AreNormalisedDistinctAndDisjoint) {
  for (std::string_view text : {defaultCN(), defaultINTL()}) {
    expectPlainLines(text);
    const auto parsed = ParseSuffixes(text);
    // The parser skips blanks and comments, so equal counts show that each line became an entry.
    EXPECT_EQ(parsed.size(), lines(text).size());
    for (const std::string& s : parsed) {
      // Normalising a second time must change nothing, otherwise the parser's output would not be
      // in its final form.
      EXPECT_EQ(NormalizeName(s), s);
      EXPECT_NE(s.find('.'), std::string::npos) << s << " is a bare top-level domain";
    }
    // The set folds equal strings together, so a smaller set would reveal a duplicate.
    EXPECT_EQ(std::set<std::string>(parsed.begin(), parsed.end()).size(), parsed.size());
  }
  const Sets sets = Load();
  EXPECT_GE(sets.CN.size(), 35u);
  EXPECT_GE(sets.INTL.size(), 15u);
  EXPECT_NE(std::find(sets.CN.begin(), sets.CN.end(), "12306.cn"), sets.CN.end());
  // Looking up each entry of one list in the other is enough to prove that they share no string,
  // since sharing works both ways.
  for (const std::string& s : sets.INTL) {
    EXPECT_EQ(std::find(sets.CN.begin(), sets.CN.end(), s), sets.CN.end()) << s;
  }
}

TEST(BuiltinRangesTest, TextFormIsCanonicalOrderedCIDRLines) {
  const std::string_view text = defaultCNIPs();
  expectPlainLines(text);
  const auto ls = lines(text);
  const auto nets = ParseCNIPs(text);
  // This must stop the test on failure: the loop below uses one index for both vectors, and a
  // skipped line would shift or overrun the pairing.
  ASSERT_EQ(nets.size(), ls.size()) << "every line must parse";

  std::size_t v4 = 0;
  std::size_t v6 = 0;
  for (std::size_t i = 0; i < nets.size(); ++i) {
    // Canonical: written masked and in the shortest form, so text and network agree.
    ASSERT_EQ(nets[i].toString(), ls[i]);
    (nets[i].isV4() ? v4 : v6) += 1;
    if (i == 0) {
      continue;
    }
    const IPNet& prev = nets[i - 1];
    // Once an IPv6 network has appeared, no IPv4 network may follow, so the list is one IPv4 block
    // and then one IPv6 block.
    ASSERT_FALSE(!prev.isV4() && nets[i].isV4()) << "IPv4 after IPv6 at line " << i + 1;
    // Byte order is compared within a family; the pair where IPv4 gives way to IPv6 is left out.
    if (prev.isV4() == nets[i].isV4()) {
      // Ascending and disjoint: the previous network ends before this one starts.
      ASSERT_TRUE(std::lexicographical_compare(prev.address().begin(), prev.address().end(), nets[i].address().begin(),
                                               nets[i].address().end()))
          << ls[i - 1] << " / " << ls[i];
      ASSERT_FALSE(prev.contains(nets[i].address())) << ls[i - 1] << " overlaps " << ls[i];
    }
  }
  EXPECT_GT(v4, 1000u);
  EXPECT_GT(v6, 1000u);
}

TEST(BuiltinRangesTest, KnowsWellKnownMainlandAddresses) {
  const auto nets = ParseCNIPs(defaultCNIPs());
  const IPRangeSet set(nets);
  for (const char* inside :
       {"114.114.114.114", "223.5.5.5", "1.0.1.1", "::ffff:223.5.5.5", "240e::1", "2400:da00::6666"}) {
    EXPECT_TRUE(set.contains(*protocol::IPAddress::parse(inside))) << inside;
  }
  for (const char* outside : {"8.8.8.8", "1.1.1.1", "127.0.0.1", "2001:4860:4860::8888", "::1"}) {
    EXPECT_FALSE(set.contains(*protocol::IPAddress::parse(outside))) << outside;
  }
}

}  // namespace
}  // namespace vesk::rules
