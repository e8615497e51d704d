// vesk-test-node's command line, parsed in-process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeOptions.h"

namespace vesk::testnode {
namespace {

// Eight hex digits, which the first test expects back as the four bytes 12 34 ab cd.
const std::string kSid = "1234abcd";
// 'a' is a hex digit, so this key parses. The non_hex_key row keeps the length of 64 and changes
// only the digit to 'z', so length cannot be the reason for its failure.
const std::string kKey(64, 'a');

// Builds argv the way main() receives it: program name first, null pointer last. The arguments
// come by value because the parser is handed writable pointers into them.
Result<NodeOptions> parse(std::vector<std::string> args) {
  // This insert has to come before any pointer is taken, because it moves the strings and would
  // leave earlier pointers dangling.
  args.insert(args.begin(), "vesk-test-node");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The count includes the program name but not the closing null: two flags with separate values
  // give 5, while argv holds 6 entries.
  return parseNodeOptions(static_cast<int>(args.size()), argv.data(), VESK_TEST_DNS_SEED_PATH);
}

// Mixes "--flag=value" and "--flag value" in one command line. Status 255 is the highest accepted
// value; the status_above_255 row covers 256.
TEST(TestNodeOptions, AcceptsBothFlagForms) {
  auto options = parse({"--sid=" + kSid, "--key", kKey, "--listen=[::1]:8443", "--status", "255", "--reset-after=10",
                        "--name", "a.test=127.0.0.2", "--name=A.test=::1"});
  ASSERT_TRUE(options) << options.error().message();
  EXPECT_EQ(options->sid, (protocol::Quad{0x12, 0x34, 0xab, 0xcd}));
  EXPECT_EQ(options->listenHost.to_string(), "::1");
  EXPECT_EQ(options->listenPort, 8443);
  EXPECT_EQ(options->forcedStatus, 255);
  EXPECT_EQ(options->resetAfter, 10u);
  // Lookup ignores case, and a repeated name adds an address instead of replacing the first. Both
  // --name flags therefore land under one entry in command-line order, with ::1 at index 1.
  auto found = options->names.find("A.TEST");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].to_string(), "::1");
}

TEST(TestNodeOptions, DefaultsToEphemeralLoopbackPort) {
  auto options = parse({"--sid", kSid, "--key", kKey});
  ASSERT_TRUE(options) << options.error().message();
  EXPECT_EQ(options->listenHost.to_string(), "127.0.0.1");
  EXPECT_EQ(options->listenPort, 0);
  EXPECT_FALSE(options->allowNonLoopback);
  EXPECT_FALSE(options->forcedStatus);
  EXPECT_FALSE(options->exitAddress);
}

TEST(TestNodeOptions, TakesALoopbackExitAddress) {
  auto options = parse({"--sid", kSid, "--key", kKey, "--exit-address=127.0.0.2"});
  ASSERT_TRUE(options) << options.error().message();
  ASSERT_TRUE(options->exitAddress);
  EXPECT_EQ(options->exitAddress->to_string(), "127.0.0.2");
}

struct BadCase {
  const char* name;
  std::vector<std::string> args;
  const char* error;  // part of the message
};
// googletest uses this to print a parameter; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class TestNodeOptionsRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(TestNodeOptionsRejects, WithAMessageNamingTheFlag) {
  auto options = parse(GetParam().args);
  ASSERT_FALSE(options);
  EXPECT_NE(options.error().message().find(GetParam().error), std::string::npos) << options.error().message();
}

// Each row spoils or leaves out one thing in an otherwise valid command line, so the expected text
// has a single cause.
INSTANTIATE_TEST_SUITE_P(
    Cases, TestNodeOptionsRejects,
    ::testing::Values(
        BadCase{"missing_sid", {"--key", kKey}, "--sid is required"},
        BadCase{"missing_key", {"--sid", kSid}, "--key is required"},
        BadCase{"short_sid", {"--sid", "1234", "--key", kKey}, "--sid"},
        BadCase{"non_hex_key", {"--sid", kSid, "--key", std::string(64, 'z')}, "--key"},
        BadCase{"status_above_255", {"--sid", kSid, "--key", kKey, "--status", "256"}, "--status"},
        BadCase{"listen_outside_loopback", {"--sid", kSid, "--key", kKey, "--listen", "0.0.0.0:0"}, "not loopback"},
        BadCase{"listen_name", {"--sid", kSid, "--key", kKey, "--listen", "example.test:1"}, "--listen"},
        BadCase{"name_without_ip", {"--sid", kSid, "--key", kKey, "--name", "a.test"}, "--name"},
        BadCase{
            "missing_seed_file", {"--sid", kSid, "--key", kKey, "--dns-key-seed", "/nonexistent"}, "--dns-key-seed"},
        BadCase{"unknown_flag", {"--sid", kSid, "--key", kKey, "--bogus"}, "unknown flag --bogus"},
        BadCase{"missing_value", {"--sid", kSid, "--key"}, "missing value for --key"},
        BadCase{"exit_address_not_an_address",
                {"--sid", kSid, "--key", kKey, "--exit-address", "node.test"},
                "--exit-address: bad address"},
        BadCase{"exit_address_outside_loopback",
                {"--sid", kSid, "--key", kKey, "--exit-address", "192.0.2.1"},
                "not loopback"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Takes the address refused in the listen_outside_loopback row. The switch comes after --listen
// here, so the parser cannot reject the address before it has seen the remaining flags.
TEST(TestNodeOptions, NonLoopbackListenNeedsTheSwitch) {
  auto options = parse({"--sid", kSid, "--key", kKey, "--listen", "0.0.0.0:0", "--allow-non-loopback"});
  ASSERT_TRUE(options) << options.error().message();
  EXPECT_TRUE(options->allowNonLoopback);
}

}  // namespace
}  // namespace vesk::testnode
