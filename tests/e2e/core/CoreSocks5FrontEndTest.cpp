// The SOCKS5 front end's answers to requests it does not serve, byte for byte.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CoreProcess.h"
#include "TestSocket.h"
#include "support/RowName.h"

namespace vesk::testing {
namespace {

using testrows::PrintTo;
using namespace std::chrono_literals;

struct ExchangeCase {
  const char* name;
  Bytes send;
  Bytes answer;        // everything the front end sends before it closes the connection
  std::string logged;  // a fragment of the session's error line on standard output
};

class CoreFrontEndTest : public ::testing::TestWithParam<ExchangeCase> {
 protected:
  // One core serves every row; none of them reaches the node.
  static void SetUpTestSuite() {
    auto started = CoreProcess::start("127.0.0.1:9");
    if (started) core_ = std::move(*started).release();
  }
  static void TearDownTestSuite() {
    delete core_;
    core_ = nullptr;
  }
  static CoreProcess* core_;
};

CoreProcess* CoreFrontEndTest::core_ = nullptr;

TEST_P(CoreFrontEndTest, AnswersAndCloses) {
  const ExchangeCase& c = GetParam();
  ASSERT_NE(core_, nullptr);
  auto socket = TestSocket::connectTcp("127.0.0.1", core_->port());
  ASSERT_TRUE(socket) << socket.error().message();
  ASSERT_FALSE(socket->sendAll(c.send));
  auto answer = socket->recvUntilEof(3s);
  ASSERT_TRUE(answer) << answer.error().message();
  EXPECT_EQ(*answer, c.answer);
  EXPECT_TRUE(core_->waitForSocksLog("[E]: server: " + c.logged, 3s)) << core_->process().text(Out::Stdout);
}

const Bytes kFailTail = {0, 1, 0, 0, 0, 0, 0, 0};  // RSV, then IPv4 0.0.0.0 port 0

Bytes failure(std::uint8_t code) {
  Bytes out = {5, 0, 5, code};
  out.insert(out.end(), kFailTail.begin(), kFailTail.end());
  return out;
}

// The last rows send more than the front end reads before it gives up: the unread rest must
// not turn its close into a reset that overtakes the answer.
const ExchangeCase kExchangeCases[] = {
    {"Version4Greeting", {4, 1}, {}, "unsupported socks version 4"},
    {"NoAuthenticationNotOffered", {5, 2, 1, 2}, {5, 0xFF}, "no supported authentication mechanism"},
    {"Bind", {5, 1, 0, 5, 2, 0, 1, 127, 0, 0, 1, 0, 80}, failure(7), "unsupported command[2]"},
    {"UnknownCommand", {5, 1, 0, 5, 9, 0, 1, 127, 0, 0, 1, 0, 80}, failure(7), "unsupported command[9]"},
    {"UnknownAddressType", {5, 1, 0, 5, 1, 0, 9, 127}, failure(8), "unrecognized address type"},
    {"UnknownAddressTypeWithTrailingBytes",
     {5, 1, 0, 5, 1, 0, 9, 127, 0, 0, 1, 0, 80, 1, 2, 3},
     failure(8),
     "unrecognized address type"},
    {"Version4GreetingWithRequest", {4, 1, 0, 80, 127, 0, 0, 1, 0}, {}, "unsupported socks version 4"},
    // An empty name fails in the system resolver without asking any server.
    {"NameThatDoesNotResolve",
     {5, 1, 0, 5, 1, 0, 3, 0, 0, 80},
     failure(4),
     "failed to resolve destination[], lookup : no such host"},
};

INSTANTIATE_TEST_SUITE_P(Requests, CoreFrontEndTest, ::testing::ValuesIn(kExchangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::testing
