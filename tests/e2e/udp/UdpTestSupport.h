#pragma once
// The pieces the UDP end-to-end tests share: the core composed in-process on its own runtime with
// shortened route lifetimes, and a small SOCKS5 UDP ASSOCIATE client with time limits.

#include <asio/any_io_executor.hpp>
#include <asio/post.hpp>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "NodeProcess.h"
#include "Runtime.h"
#include "Socks5Wire.h"
#include "TestSocket.h"
#include "VeskInstance.h"

namespace vesk::testing {

// The node's UDP port as the core sees it, and how long routes live in these tests.
struct CoreSettings {
  std::string nodeHost = "127.0.0.1";
  std::uint16_t nodePort = 0;
  bool allTunnel = false;
  Clock::duration routeIdle = std::chrono::milliseconds(300);
  Clock::duration sweep = std::chrono::milliseconds(100);
  Clock::duration directIdle = std::chrono::milliseconds(300);
  // Sessions on the runtime's two loops, as the program runs them (else strands of one loop).
  bool sessionsOnLoops = false;
};

class CoreUnderTest {
 public:
  // Listening on 127.0.0.1 at a free port and serving; nullptr (and a test failure) otherwise.
  static std::unique_ptr<CoreUnderTest> start(const CoreSettings& settings);
  ~CoreUnderTest();

  std::uint16_t port() const { return instance_->port(); }
  VeskDialer& dialer() { return instance_->dialer(); }
  std::vector<asio::any_io_executor> loops() const { return runtime_.executors(); }

 private:
  CoreUnderTest() = default;
  Runtime runtime_{2};
  std::unique_ptr<VeskInstance> instance_;
  std::shared_ptr<std::promise<void>> served_ = std::make_shared<std::promise<void>>();
};

socks5::Address ipAddress(const std::string& ip, std::uint16_t port);
socks5::Address nameAddress(const std::string& name, std::uint16_t port);

// One UDP association: the control connection stays open until closeControl() or destruction.
class Socks5UdpClient {
 public:
  static Result<Socks5UdpClient> associate(std::uint16_t proxyPort, Millis timeout = Millis(3000));

  Error send(const socks5::Address& destination, ByteView payload);
  struct Reply {
    socks5::Address from;  // the address part of the SOCKS5 datagram
    Bytes data;
  };
  Result<Reply> receive(Millis timeout);
  // Ends the association as a client does: by closing its control connection.
  void closeControl() { control_ = TestSocket(); }

  std::uint16_t relayPort() const { return relayPort_; }
  std::uint16_t localPort() const { return udp_.localPort(); }

 private:
  Socks5UdpClient(TestSocket control, TestSocket udp, std::uint16_t relayPort)
      : control_(std::move(control)), udp_(std::move(udp)), relayPort_(relayPort) {}
  TestSocket control_;
  TestSocket udp_;
  std::uint16_t relayPort_ = 0;
};

// An A/AAAA/TXT query message for name with the given ID.
Bytes dnsQuery(const std::string& name, std::uint16_t id, std::uint16_t qtype);
std::uint16_t dnsId(ByteView message);

// Lines of `lines` that contain needle.
std::size_t countLines(const std::vector<std::string>& lines, const std::string& needle);

// Keeps a loop busy until it goes out of scope (also when an assertion leaves the test early), so
// work posted to it meanwhile waits and connections go to the other loops.
class LoopHold {
 public:
  explicit LoopHold(const asio::any_io_executor& loop) {
    auto held = std::make_shared<std::promise<void>>();
    std::future<void> started = held->get_future();
    asio::post(loop, [held, released = release_.get_future().share()] {
      held->set_value();
      released.wait();
    });
    started.wait();
  }
  LoopHold(const LoopHold&) = delete;
  LoopHold& operator=(const LoopHold&) = delete;
  ~LoopHold() { release_.set_value(); }

 private:
  std::promise<void> release_;
};

}  // namespace vesk::testing
