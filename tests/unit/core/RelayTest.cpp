// The SOCKS5 front end's relay between two TCP connections: bytes arrive intact both ways under
// back pressure, an end of stream becomes a half-close, and a connection that has gone quiet
// holds no relay buffer, even after data crossed it. Reads never ask for more than 32 KiB, while
// data that is already there goes on in fewer, larger writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <numeric>
#include <thread>

#include "RelayBuffer.h"
#include "Socks5Server.h"
#include "Stream.h"
#include "support/WaitUntil.h"

namespace vesk {
namespace {

using namespace std::chrono_literals;

// app A <-> [proxyA relay proxyB] <-> app B, the relay running on its own loop thread.
class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    auto pair = [&](tcp::socket& outside, tcp::socket& inside) {
      outside.connect(acceptor.local_endpoint());
      inside = acceptor.accept();
    };
    pair(appA, proxyA);
    pair(appB, proxyB);
    relayDone = std::async(std::launch::async, [this] {
      std::error_code result = asio::error::in_progress;
      asio::co_spawn(
          io,
          [this]() -> awaitable<std::error_code> {
            TcpStream a(std::move(proxyA)), b(std::move(proxyB));
            co_return co_await relay(a, b);
          },
          [&](std::exception_ptr, std::error_code ec) { result = ec; });
      io.run_for(20s);
      return result;
    });
  }
  void TearDown() override {
    std::error_code ignored;
    appA.close(ignored);
    appB.close(ignored);
    if (relayDone.valid()) relayDone.wait();
  }

  asio::io_context io;
  asio::io_context appIo;
  tcp::socket appA{appIo}, appB{appIo}, proxyA{io}, proxyB{io};
  std::future<std::error_code> relayDone;
};

TEST_F(RelayTest, QuietConnectionHoldsNoBufferAfterDataCrossed) {
  const std::size_t before = RelayBuffer::inUse();
  for (char c : {'x', 'y'}) {
    asio::write(appB, asio::buffer(&c, 1));
    char got = 0;
    asio::read(appA, asio::buffer(&got, 1));
    EXPECT_EQ(got, c);
    asio::write(appA, asio::buffer(&c, 1));
    asio::read(appB, asio::buffer(&got, 1));
    EXPECT_EQ(got, c);
  }
  EXPECT_TRUE(waitUntil([&] { return RelayBuffer::inUse() == before; }, 3s))
      << RelayBuffer::inUse() - before << " relay buffers still held by a quiet connection";
}

TEST_F(RelayTest, MovesBulkBothWaysUnderBackPressureAndHalfCloses) {
  // More than the loopback socket buffers hold while the readers start late: the relay's writes
  // stop part-way and resume through the event loop.
  auto pattern = [](std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), seed);
    return v;
  };
  const auto up = pattern(24 << 20, 1), down = pattern(12 << 20, 7);
  auto send = [](tcp::socket& s, const std::vector<std::uint8_t>& data) {
    return std::async(std::launch::async, [&s, &data] {
      asio::write(s, asio::buffer(data));
      s.shutdown(tcp::socket::shutdown_send);
    });
  };
  auto receiveAll = [](tcp::socket& s) {
    return std::async(std::launch::async, [&s] {
      std::this_thread::sleep_for(100ms);  // the relay meets full buffers first
      std::vector<std::uint8_t> got;
      std::error_code ec;
      asio::read(s, asio::dynamic_buffer(got), ec);
      EXPECT_EQ(ec, asio::error::eof);
      return got;
    });
  };
  auto gotAtB = receiveAll(appB), gotAtA = receiveAll(appA);
  auto sentUp = send(appA, up), sentDown = send(appB, down);
  for (auto* f : {&gotAtB, &gotAtA}) ASSERT_EQ(f->wait_for(15s), std::future_status::ready) << "a direction stalled";
  sentUp.get();
  sentDown.get();
  EXPECT_TRUE(gotAtB.get() == up);
  EXPECT_TRUE(gotAtA.get() == down);
  ASSERT_EQ(relayDone.wait_for(5s), std::future_status::ready) << "relay did not end after both half-closes";
  EXPECT_FALSE(relayDone.get());
  EXPECT_EQ(RelayBuffer::inUse(), 0u);
}

TEST_F(RelayTest, ResetOnOneSideEndsBothDirections) {
  asio::write(appA, asio::buffer("abc", 3));
  char got[3];
  asio::read(appB, asio::buffer(got));
  appA.set_option(asio::socket_base::linger(true, 0));
  appA.close();  // a reset
  ASSERT_EQ(relayDone.wait_for(5s), std::future_status::ready) << "relay kept running after a reset";
  // B sees its connection end as well.
  std::error_code ec;
  appB.read_some(asio::buffer(got), ec);
  EXPECT_TRUE(ec == asio::error::eof || ec == asio::error::connection_reset) << ec.message();
}

// A stream whose bytes have all arrived and end with the end of stream; records the size of each
// read asked of it and of each write given to it.
class ArrivedStream : public Stream {
 public:
  explicit ArrivedStream(std::vector<std::uint8_t> incoming) : incoming_(std::move(incoming)) {}
  awaitable<std::error_code> waitReadable() override { co_return std::error_code{}; }
  std::pair<std::error_code, std::size_t> tryRead(asio::mutable_buffer buffer) override {
    readSizes.push_back(buffer.size());
    const std::size_t n = std::min(buffer.size(), incoming_.size() - at_);
    if (n == 0) return {asio::error::eof, 0};
    std::memcpy(buffer.data(), incoming_.data() + at_, n);
    at_ += n;
    return {{}, n};
  }
  awaitable<std::error_code> writeAll(asio::mutable_buffer buffer) override {
    writeSizes.push_back(buffer.size());
    const auto* p = static_cast<const std::uint8_t*>(buffer.data());
    written.insert(written.end(), p, p + buffer.size());
    co_return std::error_code{};
  }
  void closeWrite() override { writeClosed = true; }
  void close() override {}
  tcp::endpoint localEndpoint() const override { return {}; }

  std::vector<std::size_t> readSizes, writeSizes;
  std::vector<std::uint8_t> written;
  bool writeClosed = false;

 private:
  std::vector<std::uint8_t> incoming_;
  std::size_t at_ = 0;
};

TEST(RelayChunks, ReadsAtMost32KiBAndWritesWhatArrivedTogether) {
  std::vector<std::uint8_t> up(300 * 1024 + 17);
  std::iota(up.begin(), up.end(), std::uint8_t{3});
  ArrivedStream a(up), b({'o', 'k'});
  asio::io_context io;
  std::error_code result = asio::error::in_progress;
  asio::co_spawn(io, relay(a, b),
                 [&](std::exception_ptr failure, std::error_code ec) { result = failure ? asio::error::fault : ec; });
  io.run();
  EXPECT_FALSE(result) << result.message();
  EXPECT_TRUE(b.written == up);
  EXPECT_EQ(a.written, (std::vector<std::uint8_t>{'o', 'k'}));
  EXPECT_TRUE(a.writeClosed && b.writeClosed);
  EXPECT_LE(*std::max_element(a.readSizes.begin(), a.readSizes.end()), 32u * 1024);
  // Ten reads' worth arrived at once: gathered into a few writes, not one per read.
  EXPECT_GT(*std::max_element(b.writeSizes.begin(), b.writeSizes.end()), 32u * 1024);
  EXPECT_LE(b.writeSizes.size(), a.readSizes.size() / 2);
  EXPECT_EQ(RelayBuffer::inUse(), 0u);
}

}  // namespace
}  // namespace vesk
