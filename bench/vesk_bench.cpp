// vesk-bench: the loopback end points of the proxy benchmarks, one tool for both proxies.
//
//   vesk-bench sink                         serve bench connections on 127.0.0.1 (ready line on stdout)
//   vesk-bench bulk  SOCKS DEST up|down BYTES PID [FARPID]   (CPU seconds of PID; the busiest
//                                           thread's share of the time, of PID and of FARPID)
//   vesk-bench rate  SOCKS DEST CLIENTS SECONDS [PID...]   (CPU seconds of each PID during the run,
//                                           median time of one connection cycle)
//   vesk-bench idle  SOCKS DEST COUNT[,COUNT...] PID   RSS per connection held idle after the
//                                           target sent one byte on each, at each count
//   vesk-bench aes   BYTES [openssl|vector] AES-256-CTR in place over 32 KiB chunks, one core
//   vesk-bench hop-back                     second hop of a relay chain without cryptography: reads
//                                           a 24-byte header and an IPv4 destination, answers one status byte, then
//                                           moves bytes with splice (ready line on stdout)
//   vesk-bench hop-front NEXT               first hop: SOCKS5 on 127.0.0.1 that opens each CONNECT
//                                           through hop-back on port NEXT, the two writes and the
//                                           status byte of a tunnel open, then splice both ways.
//                                           Client + node shape with zero copies in user space: the
//                                           most any two-hop relay can move on this machine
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
//   'I'  the sink sends one byte and then stays idle (a connection held open with data crossed)
// and in every mode the sink closes when the client does. A connection that sends nothing is idle.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crypto/VectorCtr.h"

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
  std::vector<char> buf(head[0] == 'R' ? std::max<std::uint64_t>(count, 1) : head[0] == 'I' ? 64 : kChunk, 'x');
  switch (head[0]) {
    case 'U':
      while (count > 0) {
        auto [ec, n] =
            co_await s.async_read_some(asio::buffer(buf.data(), std::min<std::uint64_t>(count, buf.size())), kTuple);
        if (ec) co_return;
        count -= n;
      }
      co_await asio::async_write(s, asio::buffer("K", 1), kTuple);
      break;
    case 'D':
      while (count > 0) {
        auto [ec, n] =
            co_await asio::async_write(s, asio::buffer(buf.data(), std::min<std::uint64_t>(count, buf.size())), kTuple);
        if (ec) co_return;
        count -= n;
      }
      s.shutdown(tcp::socket::shutdown_send);
      break;
    case 'R':
      if (auto [ec, n] = co_await asio::async_write(s, asio::buffer(buf.data(), count), kTuple); ec) co_return;
      break;
    case 'I':
      if (auto [ec, n] = co_await asio::async_write(s, asio::buffer("i", 1), kTuple); ec) co_return;
      break;
    default: co_return;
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
  const std::uint8_t req[10] = {
      5, 1, 0, 1, 127, 0, 0, 1, static_cast<std::uint8_t>(dest >> 8), static_cast<std::uint8_t>(dest)};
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

// User plus system CPU seconds from a /proc stat file, a process's or one thread's; nothing when
// it cannot be read (a thread that just ended).
std::optional<double> statCpuSeconds(const std::string& path) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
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

double cpuSeconds(int pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  auto seconds = statCpuSeconds(path);
  if (!seconds) die("cannot read " + path);
  return *seconds;
}

// CPU seconds of each thread of pid, by thread id.
std::map<int, double> threadCpuSeconds(int pid) {
  std::map<int, double> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    if (auto seconds = statCpuSeconds(entry.path() / "stat"))
      out[std::stoi(entry.path().filename().string())] = *seconds;
  }
  return out;
}

// The largest CPU time one thread of a process spent between two samples; a thread that started
// in between counts from zero. Threads that ended in between (a relay thread per direction ends
// with its stream) are only in the process's total: what they spent together counts as one.
double busiestThread(const std::map<int, double>& before, const std::map<int, double>& after, double processCpu) {
  double most = 0, live = 0;
  for (const auto& [tid, seconds] : after) {
    auto was = before.find(tid);
    const double spent = seconds - (was == before.end() ? 0.0 : was->second);
    most = std::max(most, spent);
    live += spent;
  }
  return std::max(most, processCpu - live);
}

long statusKb(int pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  }
  die("no " + key + " for pid " + std::to_string(pid));
}

// ---- two-hop splice relay ----

// One direction of a hop: socket -> pipe -> socket in the kernel, no copy through user space.
// Half-closes the far side at the end of the stream; closes both on a failure.
void spliceDirection(int from, int to) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return;
  fcntl(p[1], F_SETPIPE_SZ, 1 << 20);
  for (;;) {
    ssize_t in = splice(from, nullptr, p[1], nullptr, 1 << 20, SPLICE_F_MOVE);
    if (in <= 0) {
      if (in == 0)
        shutdown(to, SHUT_WR);
      else {
        shutdown(from, SHUT_RDWR);
        shutdown(to, SHUT_RDWR);
      }
      break;
    }
    while (in > 0) {
      ssize_t out = splice(p[0], nullptr, to, nullptr, static_cast<std::size_t>(in), SPLICE_F_MOVE);
      if (out <= 0) {
        shutdown(from, SHUT_RDWR);
        shutdown(to, SHUT_RDWR);
        close(p[0]);
        close(p[1]);
        return;
      }
      in -= out;
    }
  }
  close(p[0]);
  close(p[1]);
}

// Both directions of a connected pair, one thread each; closes both sockets at the end.
void spliceBoth(int a, int b) {
  std::thread reverse(spliceDirection, b, a);
  spliceDirection(a, b);
  reverse.join();
  close(a);
  close(b);
}

int listenLoopback() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4096) != 0) die("listen");
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return fd;
}

std::uint16_t localPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

template <class Serve>
int serveHop(const char* name, Serve serve) {
  int listener = listenLoopback();
  std::printf("vesk-bench %s listening 127.0.0.1:%u\n", name, localPort(listener));
  std::fflush(stdout);
  for (;;) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::thread(serve, fd).detach();
  }
}

int runHopBack() {
  return serveHop("hop-back", [](int fd) {
    std::uint8_t head[30];  // a 24-byte header, then the destination
    if (!recvExact(fd, head, sizeof head)) return (void)close(fd);
    const std::uint8_t* dest = head + 24;
    const std::uint32_t ip = static_cast<std::uint32_t>(dest[0]) << 24 | dest[1] << 16 | dest[2] << 8 | dest[3];
    if (ip >> 24 != 127) return (void)close(fd);
    int out = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(static_cast<std::uint16_t>(dest[4] << 8 | dest[5]));
    const std::uint8_t status = out >= 0 && connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : 1;
    if (status != 0 || !sendAll(fd, &status, 1)) {
      if (out >= 0) close(out);
      return (void)close(fd);
    }
    int one = 1;
    setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    spliceBoth(fd, out);
  });
}

// The bench clients' subset of SOCKS5: no authentication, CONNECT to an IPv4 loopback address.
int runHopFront(std::uint16_t next) {
  return serveHop("hop-front", [next](int fd) {
    std::uint8_t greet[3], req[10], status = 1;
    if (!recvExact(fd, greet, 3) || !sendAll(fd, "\x05\x00", 2) || !recvExact(fd, req, 10) || req[1] != 1 ||
        req[3] != 1) {
      return (void)close(fd);
    }
    int out = connectLoopback(next);
    if (out < 0) return (void)close(fd);
    // Two writes and a status byte, as a tunnel open makes them.
    const std::uint8_t header[24] = {};
    if (send(out, header, sizeof header, MSG_MORE) != sizeof header || !sendAll(out, req + 4, 6) ||
        !recvExact(out, &status, 1) || status != 0) {
      close(out);
      return (void)close(fd);
    }
    const std::uint8_t ok[10] = {5, 0, 0, 1, 127, 0, 0, 1, 0, 0};
    if (!sendAll(fd, ok, sizeof ok)) {
      close(out);
      return (void)close(fd);
    }
    timeval none{0, 0};
    setsockopt(out, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    setsockopt(out, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    spliceBoth(fd, out);
  });
}

int runBulk(std::uint16_t socks, std::uint16_t dest, const std::string& dir, std::uint64_t bytes, int pid, int farPid) {
  int fd = socksConnect(socks, dest);
  if (fd < 0) die("CONNECT through the proxy failed");
  std::vector<char> buf(kChunk, 'v');
  const auto threads0 = threadCpuSeconds(pid);
  const auto farThreads0 = farPid > 0 ? threadCpuSeconds(farPid) : std::map<int, double>{};
  const double farCpu0 = farPid > 0 ? cpuSeconds(farPid) : 0.0;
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
  // Which hop limits the chain: a hop whose busiest thread is near 1 is the bottleneck.
  const double busy = busiestThread(threads0, threadCpuSeconds(pid), cpu) / seconds;
  const double farBusy =
      farPid > 0 ? busiestThread(farThreads0, threadCpuSeconds(farPid), cpuSeconds(farPid) - farCpu0) / seconds : 0.0;
  close(fd);
  std::printf("seconds=%.4f cpu=%.4f bytes=%llu busy=%.2f far_busy=%.2f\n", seconds, cpu,
              static_cast<unsigned long long>(bytes), busy, farBusy);
  return 0;
}

int runRate(std::uint16_t socks, std::uint16_t dest, int clients, double seconds, const std::vector<int>& pids) {
  std::vector<double> cpu0;
  for (int pid : pids) cpu0.push_back(cpuSeconds(pid));
  std::atomic<long> cycles{0}, failures{0};
  std::mutex samplesMu;
  std::vector<float> samples;  // microseconds per successful cycle
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&] {
      char request[64] = {}, reply[64];
      std::vector<float> mine;
      while (Clock::now() < end) {
        const auto begin = Clock::now();
        int fd = socksConnect(socks, dest);
        bool ok = fd >= 0 && sendHeader(fd, 'R', sizeof reply) && sendAll(fd, request, sizeof request) &&
                  recvExact(fd, reply, sizeof reply);
        if (fd >= 0) close(fd);
        if (ok) mine.push_back(static_cast<float>(secondsSince(begin) * 1e6));
        ++(ok ? cycles : failures);
      }
      std::lock_guard lock(samplesMu);
      samples.insert(samples.end(), mine.begin(), mine.end());
    });
  }
  for (auto& t : threads) t.join();
  const double took = secondsSince(start);
  double p50 = 0;
  if (!samples.empty()) {
    auto mid = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), mid, samples.end());
    p50 = *mid;
  }
  std::printf("cycles=%ld failures=%ld seconds=%.3f rate=%.1f p50_us=%.1f", cycles.load(), failures.load(), took,
              static_cast<double>(cycles.load()) / took, p50);
  for (std::size_t i = 0; i < pids.size(); ++i) std::printf(" cpu%zu=%.3f", i, cpuSeconds(pids[i]) - cpu0[i]);
  std::printf("\n");
  return failures.load() > cycles.load() / 100 ? 1 : 0;
}

// Opens connections up to each count in turn; each is held after the target's one byte arrived,
// so any buffer a proxy takes for data that crossed is in the figure.
int runIdle(std::uint16_t socks, std::uint16_t dest, const std::string& countList, int pid) {
  std::vector<int> counts;
  std::istringstream list(countList);
  for (std::string item; std::getline(list, item, ',');) counts.push_back(std::stoi(item));
  const long rss0 = statusKb(pid, "VmRSS");
  std::vector<int> fds;
  // ss-local with a stream cipher refuses a connection now and then once it has seen tens of
  // thousands of IVs (false positives of its replay filter); such a refusal is retried and
  // counted rather than ending the run.
  constexpr int kAttempts = 3;
  int retried = 0;
  auto holdOne = [&]() -> int {
    int fd = socksConnect(socks, dest);
    char byte = 0;
    if (fd >= 0 && sendHeader(fd, 'I', 1) && recvExact(fd, &byte, 1) && byte == 'i') return fd;
    if (fd >= 0) close(fd);
    return -1;
  };
  std::printf("rss_before_kb=%ld", rss0);
  for (int count : counts) {
    while (static_cast<int>(fds.size()) < count) {
      int fd = holdOne();
      for (int attempt = 1; fd < 0 && attempt < kAttempts; ++attempt, ++retried) fd = holdOne();
      if (fd < 0)
        die("idle connection " + std::to_string(fds.size()) + " failed " + std::to_string(kAttempts) + " times");
      fds.push_back(fd);
    }
    const long rss = statusKb(pid, "VmRSS");
    std::printf(" per_conn_kb_%d=%.2f", count, static_cast<double>(rss - rss0) / count);
  }
  std::printf(" hwm_kb=%ld retried=%d\n", statusKb(pid, "VmHWM"), retried);
  for (int fd : fds) close(fd);
  return 0;
}

// engine: "openssl" (EVP) or "vector" (the core's own AES-256-CTR on VAES, where the CPU has it).
int runAes(std::uint64_t bytes, const std::string& engine) {
  unsigned char key[32] = {1}, iv[16] = {2};
  std::vector<unsigned char> buf(32 * 1024, 0x5a);
  if (engine == "vector" && !vesk::crypto::vector::available()) {
    std::printf("seconds=0 unavailable=1\n");
    return 0;
  }
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, key, iv) != 1) die("EVP init");
  vesk::crypto::vector::RoundKeys rounds{};
  if (engine == "vector") rounds = vesk::crypto::vector::expandKey(key);
  const auto start = Clock::now();
  for (std::uint64_t done = 0; done < bytes; done += buf.size()) {
    if (engine == "vector") {
      vesk::crypto::vector::xorBlocks(rounds, iv, buf.data(), buf.data(), buf.size() / 16);
    } else {
      int outLen = 0;
      EVP_EncryptUpdate(ctx, buf.data(), &outLen, buf.data(), static_cast<int>(buf.size()));
    }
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
    if (cmd == "hop-back") return runHopBack();
    if (cmd == "hop-front" && argc == 3) return runHopFront(portArg(argv[2]));
    if (cmd == "bulk" && (argc == 7 || argc == 8)) {
      return runBulk(portArg(argv[2]), portArg(argv[3]), argv[4], std::stoull(argv[5]), std::stoi(argv[6]),
                     argc == 8 ? std::stoi(argv[7]) : 0);
    }
    if (cmd == "rate" && argc >= 6) {
      std::vector<int> pids;
      for (int i = 6; i < argc; ++i) pids.push_back(std::stoi(argv[i]));
      return runRate(portArg(argv[2]), portArg(argv[3]), std::stoi(argv[4]), std::stod(argv[5]), pids);
    }
    if (cmd == "idle" && argc == 6) return runIdle(portArg(argv[2]), portArg(argv[3]), argv[4], std::stoi(argv[5]));
    if (cmd == "aes" && (argc == 3 || argc == 4)) return runAes(std::stoull(argv[2]), argc == 4 ? argv[3] : "openssl");
    if (cmd == "wait-port" && argc == 4) return waitPort(portArg(argv[2]), std::stoi(argv[3]));
    if (cmd == "free-port") return freePort();
  } catch (const std::exception& e) {
    die(e.what());
  }
  std::fprintf(stderr,
               "usage: vesk-bench sink | hop-back | hop-front | bulk | rate | idle | aes | wait-port | free-port (see "
               "bench/vesk_bench.cpp)\n");
  return 2;
}
