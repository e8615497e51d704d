/*
 * Checks the DNS message code by feeding it hand-built bytes and comparing exact bytes, offsets
 * and error texts. A small builder assembles the messages without checking them, so the same calls
 * make both good and broken input. Tables of cases drive the answer parser, the two name walkers
 * and the question readers; separate tests cover the query and reply builders. Output of the
 * builders is also read back through the parsers, so the two sides must agree on the format. A
 * change to an error text or to a message layout has to be made in the tables as well.
 */
#include "protocol/DnsMessage.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace vesk::protocol {
namespace {

// Hand-assembles DNS messages so each test shows the bytes it feeds in.
class Msg {
 public:
  // Writes the 12-byte header, with the authority and additional counts fixed at zero. The
  // question and answer counts are taken as given and never compared with what is appended later,
  // which lets a test announce more records than it supplies.
  Msg& header(std::uint16_t id, std::uint16_t flags, std::uint16_t qd, std::uint16_t an) {
    u16(id).u16(flags).u16(qd).u16(an).u16(0).u16(0);
    return *this;
  }
  // Each label is written as a length byte and its text, and a zero byte closes the name: {"ab",
  // "cn"} becomes 2 a b 2 c n 0. Nothing limits the length here, so labels over 63 bytes would not
  // make a valid name.
  Msg& name(std::initializer_list<std::string> labels) {
    for (const auto& l : labels) {
      b_.push_back(static_cast<std::uint8_t>(l.size()));
      b_.insert(b_.end(), l.begin(), l.end());
    }
    b_.push_back(0);
    return *this;
  }
  // Takes ints so that numbers and character literals can share one list; the low eight bits of
  // each value are kept.
  Msg& raw(std::initializer_list<int> bytes) {
    for (int v : bytes) {
      b_.push_back(static_cast<std::uint8_t>(v));
    }
    return *this;
  }
  // Network order, high byte first: 0x1234 is appended as 12 34.
  Msg& u16(std::uint16_t v) { return raw({v >> 8, v & 0xFF}); }
  // A resource record whose owner name is a pointer to the question.
  Msg& record(std::uint16_t type, std::initializer_list<int> rdata) {
    // 0xC00C is a pointer to offset 12, the first byte after the header, where the question name
    // starts. The two 16-bit values after the class form one 32-bit TTL of 60 seconds.
    raw({0xC0, 0x0C}).u16(type).u16(DNSClassIN).u16(0).u16(60);
    // The length always matches the data given here, so rows that need a wrong length build the
    // record with raw().
    u16(static_cast<std::uint16_t>(rdata.size()));
    return raw(rdata);
  }
  Bytes bytes() const { return b_; }
  // Lets a chain of builder calls stand directly where Bytes is expected, as in the case tables
  // below.
  operator Bytes() const { return b_; }  // NOLINT(google-explicit-constructor)

 private:
  Bytes b_;
};

// Starts a response: 0x8180 sets the response, recursion desired and recursion available bits with
// a zero rcode. One question is written whatever qd says, and an is a promise the caller keeps, or
// breaks on purpose, by adding records.
Msg question(std::uint16_t qd, std::uint16_t an, std::uint16_t qtype = DNSTypeA) {
  Msg m;
  m.header(0x1234, 0x8180, qd, an).name({"www", "Example", "com"}).u16(qtype).u16(DNSClassIN);
  return m;
}

// Text makes a failed comparison readable and keeps the order of the addresses, which the tests
// check too.
std::vector<std::string> texts(const std::vector<IPAddress>& ips) {
  std::vector<std::string> out;
  for (const auto& ip : ips) {
    out.push_back(ip.toString());
  }
  return out;
}

// n must not exceed b.size(), since the end iterator is computed without a check.
Bytes prefix(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

// ---------------------------------------------------------------- BuildDNSQuery

TEST(BuildDNSQueryTest, WritesHeaderQuestionAndClass) {
  auto q = BuildDNSQuery("www.example.com", 0xBEEF, DNSTypeAAAA);
  ASSERT_TRUE(q.ok()) << q.error().message();
  // Flags 0x0100 ask for recursion and set nothing else; the tail 0, 28, 0, 1 is type AAAA and
  // class IN.
  const Bytes expected =
      Msg().raw({0xBE, 0xEF, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0}).name({"www", "example", "com"}).raw({0, 28, 0, 1});
  EXPECT_EQ(*q, expected);
}

// A label of length zero would be written as a zero byte and end the name early, so leading,
// doubled and trailing dots must all give the same bytes as the plain host.
TEST(BuildDNSQueryTest, EmptyLabelsVanish) {
  const Bytes plain = *BuildDNSQuery("a.example.com", 7, DNSTypeA);
  for (const char* host : {"a.example.com.", "a..example.com", ".a.example..com..", "...a.example.com"}) {
    SCOPED_TRACE(host);
    auto q = BuildDNSQuery(host, 7, DNSTypeA);
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(*q, plain);
  }
}

TEST(BuildDNSQueryTest, HostWithoutLabelsAsksForTheRoot) {
  for (const char* host : {"", ".", ".."}) {
    SCOPED_TRACE(host);
    auto q = BuildDNSQuery(host, 1, DNSTypeA);
    ASSERT_TRUE(q.ok());
    // Twelve header bytes, one zero byte for the root name, then type and class: 17 bytes, the
    // shortest query with a question.
    EXPECT_EQ(*q, Bytes(Msg().raw({0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1})));
  }
}

TEST(BuildDNSQueryTest, LabelLongerThan63BytesIsRefused) {
  const std::string max(63, 'a');
  auto ok = BuildDNSQuery(max + ".com", 1, DNSTypeA);
  ASSERT_TRUE(ok.ok());
  // Index 12 is the first byte after the header, so it holds the length of the first label.
  EXPECT_EQ((*ok)[12], 63);

  // 64 would read as a bad length, 192 as a pointer, 256 would wrap to a zero byte.
  for (std::size_t n : {64u, 192u, 256u}) {
    SCOPED_TRACE(n);
    auto q = BuildDNSQuery(std::string(n, 'a') + ".com", 1, DNSTypeA);
    ASSERT_FALSE(q.ok());
    EXPECT_EQ(q.error().message(), "dns: bad label");
  }
}

// Letter case must survive the round trip. Nothing follows the question in a built query, so the
// section has to end exactly at the size of the message.
TEST(BuildDNSQueryTest, ReadsBackAsAQuery) {
  const Bytes q = *BuildDNSQuery("Mixed.Case.example", 42, DNSTypeAAAA);
  EXPECT_TRUE(IsDNSQuery(q));
  auto parsed = ParseDNSQuestion(q);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->name, "Mixed.Case.example");
  EXPECT_EQ(parsed->qtype, DNSTypeAAAA);
  auto range = QuestionSection(q);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->start, dnsHeaderLen);
  EXPECT_EQ(range->end, q.size());
}

// ---------------------------------------------------------------- ParseDNSAnswers

struct AnswerCase {
  std::string name;
  Bytes message;
  // Expected addresses in record order; not looked at when error is set.
  std::vector<std::string> ips;
  std::string error;  // empty: success expected
};

class ParseDNSAnswersTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ParseDNSAnswersTest, Reads) {
  const auto& c = GetParam();
  auto r = ParseDNSAnswers(c.message);
  if (!c.error.empty()) {
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), c.error);
    return;
  }
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(texts(*r), c.ips);
}

// Records of another type, or with a data length that does not fit their type, are stepped over
// without an error. An empty result is a success when a question is present, while both counts at
// zero is an error. Length bytes 64 and 191 have top bits 01 and 10, which mark neither a label
// nor a pointer. In answer_without_question the owner pointer at offset 12 points to itself, so it
// has to be stepped over and not followed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDNSAnswersTest,
    ::testing::Values(
        AnswerCase{"cname_then_a",
                   question(1, 2).record(5, {3, 'w', 'e', 'b', 0xC0, 0x10}).record(DNSTypeA, {93, 184, 216, 34}),
                   {"93.184.216.34"},
                   ""},
        AnswerCase{"a_and_aaaa_in_record_order",
                   question(1, 3)
                       .record(DNSTypeAAAA, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01})
                       .record(DNSTypeA, {10, 0, 0, 1})
                       .record(DNSTypeA, {10, 0, 0, 2}),
                   {"2001:db8::1", "10.0.0.1", "10.0.0.2"},
                   ""},
        AnswerCase{"a_with_rdlength_16_skipped",
                   question(1, 2)
                       .record(DNSTypeA, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
                       .record(DNSTypeA, {1, 1, 1, 1}),
                   {"1.1.1.1"},
                   ""},
        AnswerCase{"aaaa_with_rdlength_4_skipped", question(1, 1).record(DNSTypeAAAA, {1, 2, 3, 4}), {}, ""},
        AnswerCase{"uncompressed_owner_name",
                   question(1, 1).name({"x"}).u16(DNSTypeA).u16(1).u16(0).u16(0).u16(4).raw({8, 8, 4, 4}),
                   {"8.8.4.4"},
                   ""},
        AnswerCase{
            "answer_without_question", Msg().header(1, 0x8180, 0, 1).record(DNSTypeA, {9, 9, 9, 9}), {"9.9.9.9"}, ""},
        AnswerCase{"question_and_no_answers", question(1, 0), {}, ""},
        AnswerCase{"authority_section_not_read", question(1, 0).raw({0xFF, 0xFF, 0xFF}), {}, ""},
        AnswerCase{"no_records", Msg().header(1, 0x8180, 0, 0), {}, "dns: no records"},
        AnswerCase{"eleven_bytes", Msg().raw({0, 1, 0x81, 0x80, 0, 1, 0, 1, 0, 0, 0}), {}, "dns: response too short"},
        AnswerCase{"record_fixed_part_cut",
                   question(1, 1).raw({0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0}),
                   {},
                   "dns: answer truncated"},
        AnswerCase{"rdata_past_end",
                   question(1, 1).raw({0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 1, 2, 3}),
                   {},
                   "dns: answer truncated"},
        AnswerCase{"rdlength_huge",
                   question(1, 1).raw({0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0xFF, 0xFF, 1}),
                   {},
                   "dns: answer truncated"},
        AnswerCase{
            "ancount_larger_than_records", question(1, 2).record(DNSTypeA, {1, 2, 3, 4}), {}, "dns: name out of range"},
        AnswerCase{"pointer_missing_second_byte", question(1, 1).raw({0xC0}), {}, "dns: pointer out of range"},
        AnswerCase{"label_length_64",
                   Msg().header(1, 0x8180, 1, 0).raw({0x40, 'a', 0, 0, 1, 0, 1}),
                   {},
                   "dns: bad label length"},
        AnswerCase{"label_length_191",
                   Msg().header(1, 0x8180, 1, 0).raw({0xBF, 'a', 0, 0, 1, 0, 1}),
                   {},
                   "dns: bad label length"},
        AnswerCase{"qdcount_larger_than_questions", question(2, 0), {}, "dns: name out of range"}),
    [](const auto& info) { return info.param.name; });

// Every cut of a good answer is reported, never half-read, and never reads past the cut
// (sanitizer builds turn an overread into a failure here).
TEST(ParseDNSAnswersCutTest, EveryPrefixOfAnAnswerFails) {
  const Bytes full = question(1, 3)
                         .record(5, {3, 'w', 'e', 'b', 0xC0, 0x10})
                         .record(DNSTypeA, {93, 184, 216, 34})
                         .record(DNSTypeAAAA, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01});
  ASSERT_EQ(texts(*ParseDNSAnswers(full)), (std::vector<std::string>{"93.184.216.34", "2001:db8::1"}));

  const std::size_t questionEnd = 12 + 17 + 4;
  // Stops one short of the full size. A cut exactly between two records fails as well, because the
  // answer count still promises three.
  for (std::size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE("prefix length " + std::to_string(n));
    const Bytes cut = prefix(full, n);
    auto r = ParseDNSAnswers(cut);
    ASSERT_FALSE(r.ok());
    const std::string& e = r.error().message();
    // Which of the four it is depends on where the cut falls. A bad label length is not among
    // them, since cutting removes bytes but never changes one.
    EXPECT_TRUE(e == "dns: response too short" || e == "dns: name out of range" || e == "dns: pointer out of range" ||
                e == "dns: answer truncated")
        << e;

    // The question readers agree on where the question ends.
    const bool hasQuestion = n >= questionEnd;
    // From 33 bytes on, these readers must succeed even though the answers are still cut, as they
    // need the question alone.
    EXPECT_EQ(ParseDNSQuestion(cut).ok(), hasQuestion);
    EXPECT_EQ(QuestionSection(cut).has_value(), hasQuestion);
    EXPECT_EQ(buildDNSReply(cut, 0, {}).has_value(), hasQuestion);
    EXPECT_FALSE(IsDNSQuery(cut));  // QR is set
  }
}

// ---------------------------------------------------------------- name walkers

struct NameCase {
  std::string name;
  Bytes message;
  std::size_t offset;
  std::string skipError;  // empty: skip ends at `next`
  std::string readError;  // empty: read gives `labels` and ends at `next`
  // Offset of the first byte after the name. A pointer ends a name and takes two bytes, so in
  // labels_then_pointer the name 1 a C0 0C ends at 4.
  std::size_t next;
  std::vector<std::string> labels;
};

class NameWalkerTest : public ::testing::TestWithParam<NameCase> {};

// Runs both walkers on the same bytes because they differ by design of the cases: skipName accepts
// a pointer as the end of a name, readName refuses it. They also word some failures differently,
// hence two error fields per row.
TEST_P(NameWalkerTest, SkipAndRead) {
  const auto& c = GetParam();
  auto skipped = skipName(c.message, c.offset);
  if (c.skipError.empty()) {
    ASSERT_TRUE(skipped.ok()) << skipped.error().message();
    EXPECT_EQ(*skipped, c.next);
  } else {
    ASSERT_FALSE(skipped.ok());
    EXPECT_EQ(skipped.error().message(), c.skipError);
  }
  auto read = readName(c.message, c.offset);
  if (c.readError.empty()) {
    ASSERT_TRUE(read.ok()) << read.error().message();
    EXPECT_EQ(read->next, c.next);
    EXPECT_EQ(read->labels, c.labels);
  } else {
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message(), c.readError);
  }
}

// In plain_name the walk starts at 1 and passes 4 bytes for www, 2 for a and the closing zero, so
// it ends at 8; the 9s on both sides must stay untouched. pointer_at_end lacks the second pointer
// byte, which matters to the skip, while the read already refuses the first. The last row gives
// its string an explicit length because the label contains a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameWalkerTest,
    ::testing::Values(
        NameCase{"plain_name", Msg().raw({9}).name({"www", "a"}).raw({9}), 1, "", "", 8, {"www", "a"}},
        NameCase{"root_name", Msg().raw({0}), 0, "", "", 1, {}},
        NameCase{"labels_then_pointer",
                 Msg().raw({1, 'a', 0xC0, 0x0C, 7}),
                 0,
                 "",
                 "dns: compressed name in question unsupported",
                 4,
                 {}},
        NameCase{"pointer_at_end",
                 Msg().raw({1, 'a', 0xC3}),
                 0,
                 "dns: pointer out of range",
                 "dns: compressed name in question unsupported",
                 0,
                 {}},
        NameCase{"length_64", Msg().raw({0x40, 'a', 0}), 0, "dns: bad label length", "dns: bad label", 0, {}},
        NameCase{"length_191", Msg().raw({0xBF, 'a', 0}), 0, "dns: bad label length", "dns: bad label", 0, {}},
        NameCase{"label_past_end", Msg().raw({5, 'a', 'b'}), 0, "dns: name out of range", "dns: bad label", 0, {}},
        NameCase{"missing_terminator",
                 Msg().raw({2, 'a', 'b'}),
                 0,
                 "dns: name out of range",
                 "dns: name out of range",
                 0,
                 {}},
        NameCase{"offset_at_end", Msg().raw({0, 0}), 2, "dns: name out of range", "dns: name out of range", 0, {}},
        NameCase{
            "offset_far_past_end", Msg().raw({0}), 1000, "dns: name out of range", "dns: name out of range", 0, {}},
        NameCase{"label_bytes_kept_raw", Msg().raw({3, 'A', '.', 0}).raw({0}), 0, "", "", 5, {std::string("A.\0", 3)}}),
    [](const auto& info) { return info.param.name; });

TEST(NameWalkerLimitTest, LongestLabelIsRead) {
  Bytes m = {63};
  m.insert(m.end(), 63, 'z');
  m.push_back(0);
  // One length byte, 63 bytes of text and the closing zero make 65.
  EXPECT_EQ(*skipName(m, 0), 65u);
  auto read = readName(m, 0);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->labels, std::vector<std::string>{std::string(63, 'z')});
}

// ---------------------------------------------------------------- queries and questions

struct QueryCase {
  std::string name;
  Bytes message;
  bool isQuery;
  std::string questionError;  // empty: ParseDNSQuestion gives `qname` and `qtype`
  std::string qname;
  std::uint16_t qtype;
  bool hasSection;
  // Offset just past the class of the question; not looked at when hasSection is false.
  std::size_t sectionEnd;
};

class QueryRecognitionTest : public ::testing::TestWithParam<QueryCase> {};

// The three readers are checked one by one because their conditions differ. With the response bit
// set the message is no query, yet its question and section can be read. With a question count of
// two it is a query and the first question is read, but there is no section.
TEST_P(QueryRecognitionTest, Recognises) {
  const auto& c = GetParam();
  EXPECT_EQ(IsDNSQuery(c.message), c.isQuery);

  auto q = ParseDNSQuestion(c.message);
  if (c.questionError.empty()) {
    ASSERT_TRUE(q.ok()) << q.error().message();
    EXPECT_EQ(q->name, c.qname);
    EXPECT_EQ(q->qtype, c.qtype);
  } else {
    ASSERT_FALSE(q.ok());
    EXPECT_EQ(q.error().message(), c.questionError);
  }

  auto range = QuestionSection(c.message);
  ASSERT_EQ(range.has_value(), c.hasSection);
  if (range) {
    EXPECT_EQ(range->start, 12u);
    EXPECT_EQ(range->end, c.sectionEnd);
  }
}

// The defaults describe an ordinary query: recursion desired and one question. Rows override them
// to test a set response bit or another question count.
Msg queryHeader(std::uint16_t flags = 0x0100, std::uint16_t qd = 1) {
  Msg m;
  m.header(0xABCD, flags, qd, 0);
  return m;
}

// Section ends are written as sums of header, name and type with class: Foo.cn gives 12 + 8 + 4 =
// 24. The last row carries an additional record of type 41 after its question, and the section
// must end before it, at 21.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryRecognitionTest,
    ::testing::Values(
        QueryCase{"a_query", queryHeader().name({"Foo", "cn"}).raw({0, 1, 0, 1}), true, "", "Foo.cn", 1, true,
                  12 + 8 + 4},
        QueryCase{"root_17_bytes", queryHeader().raw({0, 0, 2, 0, 1}), true, "", "", 2, true, 17},
        QueryCase{"cut_to_16_bytes", queryHeader().raw({0, 0, 2, 0}), false, "dns: question truncated", "", 0, false,
                  0},
        QueryCase{"question_truncated", queryHeader().name({"a"}).raw({0, 1, 0}), false, "dns: question truncated", "",
                  0, false, 0},
        QueryCase{"eleven_bytes", Msg().raw({0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0}), false, "dns: packet too short", "", 0,
                  false, 0},
        QueryCase{"response_bit_set", queryHeader(0x8100).name({"a"}).raw({0, 1, 0, 1}), false, "", "a", 1, true, 19},
        QueryCase{"qdcount_zero", queryHeader(0x0100, 0).name({"a"}).raw({0, 1, 0, 1}), false, "", "a", 1, false, 0},
        QueryCase{"qdcount_two", queryHeader(0x0100, 2).name({"a"}).raw({0, 1, 0, 1}), true, "", "a", 1, false, 0},
        QueryCase{"compressed_question", queryHeader().raw({1, 'a', 0xC0, 0x0C, 0, 1, 0, 1}), false,
                  "dns: compressed name in question unsupported", "", 0, false, 0},
        QueryCase{"bad_label_length", queryHeader().raw({0x41, 'a', 0, 0, 1, 0, 1}), false, "dns: bad label", "", 0,
                  false, 0},
        QueryCase{"no_terminator", queryHeader().raw({3, 'a', 'b', 'c', 1, 'x'}), false, "dns: name out of range", "",
                  0, false, 0},
        QueryCase{"additional_record_after_question",
                  queryHeader().name({"a", "b"}).raw({0, 28, 0, 1}).raw({0, 0, 41, 0x10, 0, 0, 0, 0, 0, 0, 0}), true,
                  "", "a.b", 28, true, 12 + 5 + 4}),
    [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- buildDNSReply

TEST(BuildDNSReplyTest, ExactBytesForOneV4AndOneV6Address) {
  // Flags: RD, AD and CD set plus a non-zero opcode: only RD and CD survive.
  const Bytes query = Msg().header(0x5A17, 0x0930, 1, 0).name({"ab", "cn"}).raw({0, 1, 0, 1});
  const std::vector<IPAddress> ips = {*IPAddress::parse("1.2.3.4"), *IPAddress::parse("2001:db8::1")};

  auto reply = buildDNSReply(query, DNSRcodeNoError, ips);
  ASSERT_TRUE(reply.has_value());
  // The counts announce one question and two answers. Each answer points back to the name at
  // offset 12 and has a TTL of 0x012C, or 300 seconds; the data length is 4 for the A record and
  // 16 for the AAAA record.
  const Bytes expected = Msg()
                             .raw({0x5A, 0x17, 0x81, 0x10, 0, 1, 0, 2, 0, 0, 0, 0})
                             .name({"ab", "cn"})
                             .raw({0, 1, 0, 1})
                             .raw({0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0x01, 0x2C, 0, 4, 1, 2, 3, 4})
                             .raw({0xC0, 0x0C, 0, 28, 0, 1, 0, 0, 0x01, 0x2C, 0, 16})
                             .raw({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01});
  EXPECT_EQ(*reply, expected);
  EXPECT_EQ(texts(*ParseDNSAnswers(*reply)), (std::vector<std::string>{"1.2.3.4", "2001:db8::1"}));
  EXPECT_FALSE(IsDNSQuery(*reply));
}

TEST(BuildDNSReplyTest, FlagsAndRcode) {
  struct Row {
    const char* name;
    std::uint16_t queryFlags;
    std::uint8_t rcode;
    std::uint16_t replyFlags;
  };
  // The response bit is set in each reply. The nothing_copied row sets each query bit except
  // response, RD and CD, so a reply of 0x8000 shows that no other bit leaks through. An rcode of
  // 0xF3 has to shrink to 3, or its upper bits would spill into the flags next to it.
  const Row rows[] = {
      {"rd_only", 0x0100, 0, 0x8100},
      {"cd_only", 0x0010, 0, 0x8010},
      {"nothing_copied", 0x7EEF & ~0x0110, 0, 0x8000},
      {"nxdomain", 0x0100, DNSRcodeNameError, 0x8103},
      {"rcode_kept_to_four_bits", 0x0000, 0xF3, 0x8003},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Bytes query = Msg().header(0x0102, row.queryFlags, 1, 0).name({"a"}).raw({0, 1, 0, 1});
    auto reply = buildDNSReply(query, row.rcode, {});
    ASSERT_TRUE(reply.has_value());
    // Bytes 2 and 3 are the flags word, joined high byte first.
    EXPECT_EQ(((*reply)[2] << 8) | (*reply)[3], row.replyFlags);
    EXPECT_EQ((*reply)[0], 0x01);
    EXPECT_EQ((*reply)[1], 0x02);
  }
}

TEST(BuildDNSReplyTest, NoAddressesGivesHeaderAndQuestionOnly) {
  // Trailing records of the query (an OPT record here) are not echoed.
  const Bytes query =
      Msg().header(9, 0x0100, 1, 0).name({"x", "y"}).raw({0, 28, 0, 1}).raw({0, 0, 41, 0x10, 0, 0, 0, 0, 0, 0, 0});
  auto reply = buildDNSReply(query, DNSRcodeNoError, {});
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, Bytes(Msg().header(9, 0x8100, 1, 0).name({"x", "y"}).raw({0, 28, 0, 1})));
  // The question count of one makes this an empty success and not the "no records" error.
  auto parsed = ParseDNSAnswers(*reply);
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(parsed->empty());
}

TEST(BuildDNSReplyTest, MappedV4IsAnARecordAndNoAddressIsLeftOut) {
  const Bytes query = Msg().header(3, 0x0100, 1, 0).name({"m"}).raw({0, 1, 0, 1});
  // The middle entry holds no address, so three inputs must give two records.
  const std::vector<IPAddress> ips = {*IPAddress::parse("::ffff:10.1.2.3"), IPAddress{}, *IPAddress::parse("::1")};
  auto reply = buildDNSReply(query, DNSRcodeNoError, ips);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ((*reply)[7], 2);  // ANCOUNT counts only the written records
  // Header, the 3-byte name and 4 bytes of type and class put the first record at 19. An A record
  // with a pointer as its name is 16 bytes: 12 fixed and 4 of address.
  const std::size_t first = 12 + 3 + 4;
  EXPECT_EQ(Bytes(reply->begin() + first, reply->begin() + first + 16),
            Bytes(Msg().raw({0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0x01, 0x2C, 0, 4, 10, 1, 2, 3})));
  EXPECT_EQ(texts(*ParseDNSAnswers(*reply)), (std::vector<std::string>{"10.1.2.3", "::1"}));
}

// In each row the end of the question cannot be found, so there is nothing to copy and no reply is
// built. tail_cut has three of the four bytes of type and class; pointer_cut has one of the two
// pointer bytes.
TEST(BuildDNSReplyTest, RefusesQueriesWithoutAQuestion) {
  const std::pair<const char*, Bytes> rows[] = {
      {"eleven_bytes", Msg().raw({0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0})},
      {"header_only", Msg().header(1, 0x0100, 1, 0)},
      {"tail_cut", Msg().header(1, 0x0100, 1, 0).name({"a"}).raw({0, 1, 0})},
      {"bad_label_length", Msg().header(1, 0x0100, 1, 0).raw({0x50, 0, 0, 1, 0, 1})},
      {"pointer_cut", Msg().header(1, 0x0100, 1, 0).raw({0xC0})},
  };
  for (const auto& [name, query] : rows) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(buildDNSReply(query, 0, {}).has_value());
  }
}

TEST(BuildDNSReplyTest, CompressedQuestionIsCopiedAsIs) {
  // The pointer leads back to offset 12, the start of this same name, so following it would go
  // round forever. A reply needs just the end of the question, which is why one is built here
  // although ParseDNSQuestion and QuestionSection refuse such a name.
  const Bytes query = Msg().header(4, 0x0100, 1, 0).raw({1, 'a', 0xC0, 0x0C, 0, 1, 0, 1});
  const std::vector<IPAddress> ips = {*IPAddress::parse("5.6.7.8")};
  auto reply = buildDNSReply(query, 0, ips);
  ASSERT_TRUE(reply.has_value());
  // The question fills bytes 12 to 19: 2 for the label, 2 for the pointer and 4 for type and
  // class.
  EXPECT_EQ(Bytes(reply->begin() + 12, reply->begin() + 20), Bytes(query.begin() + 12, query.end()));
  EXPECT_EQ(texts(*ParseDNSAnswers(*reply)), std::vector<std::string>{"5.6.7.8"});
}

}  // namespace
}  // namespace vesk::protocol
