// vesk-bench: the loopback end points of the proxy benchmarks, one tool for both proxies.
//
//   vesk-bench sink                         serve bench connections on 127.0.0.1 (ready line on stdout)
//   vesk-bench bulk  SOCKS DEST up|down BYTES PID
//   vesk-bench rate  SOCKS DEST CLIENTS SECONDS [PID...]   (CPU seconds of each PID during the run)
//   vesk-bench idle  SOCKS DEST COUNT PID
//   vesk-bench aes   BYTES                  AES-256-CTR in place over 32 KiB chunks, one core
//   vesk-bench relay                        a plain SOCKS5 relay on 127.0.0.1: one thread, 32 KiB
//                                           buffers, no cryptography (ready line on stdout); what
//                                           any single-threaded relay can reach on this machine
//   vesk-bench wait-port PORT MILLIS        poll-connect until the port accepts
//   vesk-bench free-port                    print a free loopback port
//
// Every client command goes through a SOCKS5 proxy on 127.0.0.1:SOCKS to the sink on
// 127.0.0.1:DEST and prints one line of key=value figures. PID is the proxy process whose CPU
// time or memory is measured. Loopback only.
//
// Sink protocol: the client sends a mode byte and a big-endian 64-bit count, then
//   'U'  the client sends count bytes; the sink answers one byte once all arrived
//   'D'  the sink sends count bytes, then ends its side
//   'R'  the sink answers count bytes at once (a request/reply cycle)
// and in every mode the sink closes when the client does. A connection that sends nothing is idle.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);
constexpr std::size_t kChunk = 256 * 1024;

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "vesk-bench: %s\n", why.c_str());
  std::exit(1);
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// ---- sink ----

asio::awaitable<void> drainUntilEof(tcp::socket& s, std::vector<char>& buf) {
  for (;;) {
    auto [ec, n] = co_await s.async_read_some(asio::buffer(buf), kTuple);
    if (ec) co_return;
  }
}

asio::awaitable<void> sinkSession(tcp::socket s) {
  s.set_option(tcp::no_delay(true));
  std::uint8_t head[9];
  if (auto [ec, n] = co_await asio::async_read(s, asio::buffer(head), kTuple); ec) co_return;
  std::uint64_t count = 0;
  for (int i = 1; i < 9; ++i) count = count << 8 | head[i];
  std::vector<char> buf(head[0] == 'R' ? std::max<std::uint64_t>(count, 1) : kChunk, 'x');
  switch (head[0]) {
    case 'U':
      while (count > 0) {
        auto [ec, n] = co_await s.async_read_some(asio::buffer(buf.data(), std::min<std::uint64_t>(count, buf.size())), kTuple);
        if (ec) co_return;
        count -= n;
      }
      co_await asio::async_write(s, asio::buffer("K", 1), kTuple);
      break;
    case 'D':
      while (count > 0) {
        auto [ec, n] = co_await asio::async_write(s, asio::buffer(buf.data(), std::min<std::uint64_t>(count, buf.size())), kTuple);
        if (ec) co_return;
        count -= n;
      }
      s.shutdown(tcp::socket::shutdown_send);
      break;
    case 'R':
      if (auto [ec, n] = co_await asio::async_write(s, asio::buffer(buf.data(), count), kTuple); ec) co_return;
      break;
    default:
      co_return;
  }
  co_await drainUntilEof(s, buf);
}

asio::awaitable<void> acceptLoop(tcp::acceptor& acceptor) {
  for (;;) {
    auto [ec, s] = co_await acceptor.async_accept(kTuple);
    if (ec) continue;
    asio::co_spawn(acceptor.get_executor(), sinkSession(std::move(s)), asio::detached);
  }
}

int runSink() {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  acceptor.listen(4096);
  std::printf("vesk-bench sink listening 127.0.0.1:%u\n", acceptor.local_endpoint().port());
  std::fflush(stdout);
  asio::co_spawn(io, acceptLoop(acceptor), asio::detached);
  std::thread second([&io] { io.run(); });
  io.run();
  second.join();
  return 0;
}

// ---- plain relay ----

// One direction: 32 KiB reads written straight on, half-closing the far side at the end.
asio::awaitable<void> plainPipe(tcp::socket& from, tcp::socket& to) {
  std::vector<char> buf(32 * 1024);
  for (;;) {
    auto [ec, n] = co_await from.async_read_some(asio::buffer(buf), kTuple);
    if (n > 0) {
      if (auto [wec, w] = co_await asio::async_write(to, asio::buffer(buf.data(), n), kTuple); wec) break;
    }
    if (ec == asio::error::eof) {
      std::error_code ignored;
      to.shutdown(tcp::socket::shutdown_send, ignored);
      co_return;
    }
    if (ec) break;
  }
  std::error_code ignored;
  from.close(ignored);
  to.close(ignored);
}

// The bench clients' subset of SOCKS5: no authentication, CONNECT to an IPv4 loopback address.
asio::awaitable<void> relaySession(tcp::socket client) {
  client.set_option(tcp::no_delay(true));
  std::uint8_t greet[3], req[10];
  if (auto [ec, n] = co_await asio::async_read(client, asio::buffer(greet), kTuple); ec) co_return;
  if (auto [ec, n] = co_await asio::async_write(client, asio::buffer("\x05\x00", 2), kTuple); ec) co_return;
  if (auto [ec, n] = co_await asio::async_read(client, asio::buffer(req), kTuple); ec) co_return;
  if (req[1] != 1 || req[3] != 1 || req[4] != 127) co_return;
  const tcp::endpoint target(asio::ip::address_v4({req[4], req[5], req[6], req[7]}),
                             static_cast<std::uint16_t>(req[8] << 8 | req[9]));
  tcp::socket upstream(client.get_executor());
  if (auto [ec] = co_await upstream.async_connect(target, kTuple); ec) co_return;
  upstream.set_option(tcp::no_delay(true));
  const std::uint8_t ok[10] = {5, 0, 0, 1, 127, 0, 0, 1, 0, 0};
  if (auto [ec, n] = co_await asio::async_write(client, asio::buffer(ok), kTuple); ec) co_return;
  auto ex = client.get_executor();
  auto shared = std::make_shared<std::pair<tcp::socket, tcp::socket>>(std::move(client), std::move(upstream));
  asio::co_spawn(ex, [shared]() -> asio::awaitable<void> { co_await plainPipe(shared->second, shared->first); }, asio::detached);
  co_await plainPipe(shared->first, shared->second);
}

int runRelay() {
  asio::io_context io(1);
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  acceptor.listen(4096);
  std::printf("vesk-bench relay listening 127.0.0.1:%u\n", acceptor.local_endpoint().port());
  std::fflush(stdout);
  asio::co_spawn(io, [&acceptor]() -> asio::awaitable<void> {
    for (;;) {
      auto [ec, s] = co_await acceptor.async_accept(kTuple);
      if (!ec) asio::co_spawn(acceptor.get_executor(), relaySession(std::move(s)), asio::detached);
    }
  }, asio::detached);
  io.run();
  return 0;
}

// ---- blocking client side ----

int connectLoopback(std::uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval tv{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return fd;
}

bool sendAll(int fd, const void* data, std::size_t n) {
  auto* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool recvExact(int fd, void* out, std::size_t n) {
  auto* p = static_cast<char*>(out);
  while (n > 0) {
    ssize_t r = recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// Greeting and CONNECT to 127.0.0.1:dest; the connected socket, or -1.
int socksConnect(std::uint16_t socks, std::uint16_t dest) {
  int fd = connectLoopback(socks);
  if (fd < 0) return -1;
  const std::uint8_t greet[3] = {5, 1, 0};
  const std::uint8_t req[10] = {5, 1, 0, 1, 127, 0, 0, 1, static_cast<std::uint8_t>(dest >> 8), static_cast<std::uint8_t>(dest)};
  std::uint8_t choice[2], reply[10];
  if (!sendAll(fd, greet, 3) || !recvExact(fd, choice, 2) || choice[1] != 0 || !sendAll(fd, req, 10) ||
      !recvExact(fd, reply, 10) || reply[1] != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool sendHeader(int fd, char mode, std::uint64_t count) {
  std::uint8_t head[9];
  head[0] = static_cast<std::uint8_t>(mode);
  for (int i = 8; i >= 1; --i, count >>= 8) head[i] = static_cast<std::uint8_t>(count);
  return sendAll(fd, head, sizeof head);
}

double cpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  auto close = text.rfind(')');
  if (close == std::string::npos) die("cannot read /proc/" + std::to_string(pid) + "/stat");
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // After the command name: state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long statusKb(int pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  die("no " + key + " for pid " + std::to_string(pid));
}

int runBulk(std::uint16_t socks, std::uint16_t dest, const std::string& dir, std::uint64_t bytes, int pid) {
  int fd = socksConnect(socks, dest);
  if (fd < 0) die("CONNECT through the proxy failed");
  std::vector<char> buf(kChunk, 'v');
  const double cpu0 = cpuSeconds(pid);
  const auto start = Clock::now();
  if (dir == "up") {
    if (!sendHeader(fd, 'U', bytes)) die("send header");
    for (std::uint64_t left = bytes; left > 0;) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size()));
      if (!sendAll(fd, buf.data(), n)) die("upload broke off");
      left -= n;
    }
    char ack;
    if (!recvExact(fd, &ack, 1) || ack != 'K') die("no acknowledgement of the upload");
  } else {
    if (!sendHeader(fd, 'D', bytes)) die("send header");
    std::uint64_t got = 0;
    for (;;) {
      ssize_t r = recv(fd, buf.data(), buf.size(), 0);
      if (r < 0) die("download broke off");
      if (r == 0) break;
      got += static_cast<std::uint64_t>(r);
    }
    if (got != bytes) die("download ended after " + std::to_string(got) + " bytes");
  }
  const double seconds = secondsSince(start);
  const double cpu = cpuSeconds(pid) - cpu0;
  close(fd);
  std::printf("seconds=%.4f cpu=%.4f bytes=%llu\n", seconds, cpu, static_cast<unsigned long long>(bytes));
  return 0;
}

int runRate(std::uint16_t socks, std::uint16_t dest, int clients, double seconds, const std::vector<int>& pids) {
  std::vector<double> cpu0;
  for (int pid : pids) cpu0.push_back(cpuSeconds(pid));
  std::atomic<long> cycles{0}, failures{0};
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&] {
      char request[64] = {}, reply[64];
      while (Clock::now() < end) {
        int fd = socksConnect(socks, dest);
        bool ok = fd >= 0 && sendHeader(fd, 'R', sizeof reply) && sendAll(fd, request, sizeof request) &&
                  recvExact(fd, reply, sizeof reply);
        if (fd >= 0) close(fd);
        ++(ok ? cycles : failures);
      }
    });
  }
  for (auto& t : threads) t.join();
  const double took = secondsSince(start);
  std::printf("cycles=%ld failures=%ld seconds=%.3f rate=%.1f", cycles.load(), failures.load(), took,
              static_cast<double>(cycles.load()) / took);
  for (std::size_t i = 0; i < pids.size(); ++i) std::printf(" cpu%zu=%.3f", i, cpuSeconds(pids[i]) - cpu0[i]);
  std::printf("\n");
  return failures.load() > cycles.load() / 100 ? 1 : 0;
}

int runIdle(std::uint16_t socks, std::uint16_t dest, int count, int pid) {
  const long rss0 = statusKb(pid, "VmRSS");
  std::vector<int> fds;
  fds.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    int fd = socksConnect(socks, dest);
    if (fd < 0) die("idle connection " + std::to_string(i) + " failed");
    fds.push_back(fd);
  }
  const long rss1 = statusKb(pid, "VmRSS");
  const long hwm = statusKb(pid, "VmHWM");
  for (int fd : fds) close(fd);
  std::printf("rss_before_kb=%ld rss_held_kb=%ld hwm_kb=%ld per_conn_kb=%.2f\n", rss0, rss1, hwm,
              static_cast<double>(rss1 - rss0) / count);
  return 0;
}

int runAes(std::uint64_t bytes) {
  unsigned char key[32] = {1}, iv[16] = {2};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, key, iv) != 1) die("EVP init");
  std::vector<unsigned char> buf(32 * 1024, 0x5a);
  const auto start = Clock::now();
  for (std::uint64_t done = 0; done < bytes; done += buf.size()) {
    int outLen = 0;
    EVP_EncryptUpdate(ctx, buf.data(), &outLen, buf.data(), static_cast<int>(buf.size()));
  }
  const double seconds = secondsSince(start);
  EVP_CIPHER_CTX_free(ctx);
  std::printf("seconds=%.4f bytes=%llu check=%u\n", seconds, static_cast<unsigned long long>(bytes), buf[7]);
  return 0;
}

int waitPort(std::uint16_t port, int millis) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(millis);
  while (Clock::now() < deadline) {
    int fd = connectLoopback(port);
    if (fd >= 0) {
      close(fd);
      return 0;
    }
    poll(nullptr, 0, 10);
  }
  std::fprintf(stderr, "vesk-bench: 127.0.0.1:%u did not accept within %d ms\n", port, millis);
  return 1;
}

int freePort() {
  asio::io_context io;
  tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  std::printf("%u\n", a.local_endpoint().port());
  return 0;
}

std::uint16_t portArg(const char* s) { return static_cast<std::uint16_t>(std::stoul(s)); }

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  try {
    if (cmd == "sink") return runSink();
    if (cmd == "relay") return runRelay();
    if (cmd == "bulk" && argc == 7) return runBulk(portArg(argv[2]), portArg(argv[3]), argv[4], std::stoull(argv[5]), std::stoi(argv[6]));
    if (cmd == "rate" && argc >= 6) {
      std::vector<int> pids;
      for (int i = 6; i < argc; ++i) pids.push_back(std::stoi(argv[i]));
      return runRate(portArg(argv[2]), portArg(argv[3]), std::stoi(argv[4]), std::stod(argv[5]), pids);
    }
    if (cmd == "idle" && argc == 6) return runIdle(portArg(argv[2]), portArg(argv[3]), std::stoi(argv[4]), std::stoi(argv[5]));
    if (cmd == "aes" && argc == 3) return runAes(std::stoull(argv[2]));
    if (cmd == "wait-port" && argc == 4) return waitPort(portArg(argv[2]), std::stoi(argv[3]));
    if (cmd == "free-port") return freePort();
  } catch (const std::exception& e) {
    die(e.what());
  }
  std::fprintf(stderr, "usage: vesk-bench sink | relay | bulk | rate | idle | aes | wait-port | free-port (see bench/vesk_bench.cpp)\n");
  return 2;
}
