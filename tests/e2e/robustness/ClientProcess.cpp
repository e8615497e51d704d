/*
 * Runs the client binary as a child, waits until it can be used, counts its descriptors and stops
 * it. start() calls spawn() for a fresh port, log file and process, then polls until the port
 * belongs to that child. The state shared by the methods is pid_: alive() and the destructor reap
 * the child through it, and alive() resets it to -1 so that a number the kernel has reused is not
 * signalled later. Descriptor counts come from /proc, and the log can be read until the destructor
 * removes it.
 */
#include "ClientProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "Hex.h"
#include "LoopbackPorts.h"
#include "NodeProcess.h"
#include "TestSocket.h"

namespace vesk::testing {
// Only a child that ended is retried, each time on a new port. A failed spawn, or a child that
// runs but does not accept in time, is returned at once.
Result<std::unique_ptr<ClientProcess>> ClientProcess::start(std::uint16_t nodePort,
                                                            const std::vector<std::string>& extra,
                                                            std::chrono::milliseconds readyTimeout) {
  // Kept outside the loop because each failed attempt's object, and its log file with it, is gone
  // before the next one starts.
  std::string lastError;
  // Another process may take the port between the pick and the core's bind: try a few.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto client = spawn(nodePort, extra);
    if (!client) return client.error();
    ClientProcess& c = **client;
    // Ready once the port's listener is this client's own and takes a connection: a connection
    // alone may reach another process holding the port while this one ends on the failed bind.
    const auto deadline = std::chrono::steady_clock::now() + readyTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      // Ownership is tested first, so no probe connection goes to a stranger's listener.
      if (!listenersOf(c.pid_, c.socksPort_).empty() &&
          TestSocket::connectTcp("127.0.0.1", c.socksPort_, Millis(200))) {
        return std::move(*client);
      }
      // Ends the wait early for a dead child instead of using up the whole timeout.
      if (!c.alive()) break;
      std::this_thread::sleep_for(Millis(10));
    }
    if (c.alive()) return Error("vesk-client did not accept on its SOCKS5 port: " + c.log());
    lastError = "vesk-client ended at start: " + c.log();
  }
  return Error(lastError);
}

Result<std::unique_ptr<ClientProcess>> ClientProcess::spawn(std::uint16_t nodePort,
                                                            const std::vector<std::string>& extra) {
  // The constructor is private, so std::make_unique cannot be used. Early returns below are
  // covered by the destructor, which skips the kill while pid_ is -1.
  std::unique_ptr<ClientProcess> client(new ClientProcess());
  client->socksPort_ = freeLoopbackPort();
  // The harness's pid and the port together keep test processes that run side by side from sharing
  // a log.
  client->logPath_ =
      "/tmp/vesk-robustness-" + std::to_string(::getpid()) + "-" + std::to_string(client->socksPort_) + ".log";
  const auto key = testKey();
  // The key travels as a hex line on standard input, which keeps it out of the argument list that
  // other processes can read.
  const std::string keyLine = testnode::encodeHex(ByteView(key.data(), key.size())) + "\n";
  std::vector<std::string> args = {VESK_CLIENT_PATH,
                                   "--sid",
                                   testnode::encodeHex(ByteView(kTestSid.data(), kTestSid.size())),
                                   "--socks5",
                                   "127.0.0.1:" + std::to_string(client->socksPort_),
                                   "--server",
                                   "127.0.0.1:" + std::to_string(nodePort)};
  args.insert(args.end(), extra.begin(), extra.end());

  int keyPipe[2];
  // Close-on-exec matters for the write end: a client that inherited it would hold its own input
  // open and never see end of file. dup2 clears the flag on the copies at 0, 1 and 2, so those
  // survive the exec.
  if (::pipe2(keyPipe, O_CLOEXEC) != 0) return Error("pipe failed");
  int logFd = ::open(client->logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (logFd < 0) return Error("cannot open " + client->logPath_);
  // Built before the fork, so the child needs no allocation between fork and exec.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // If execv fails the child leaves with 127, which start() sees as a client that ended at start.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(keyPipe[0], 0);
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(keyPipe[0]);
  ::close(logFd);
  client->pid_ = pid;
  (void)!::write(keyPipe[1], keyLine.data(), keyLine.size());
  ::close(keyPipe[1]);
  return client;
}

ClientProcess::~ClientProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // Gives SIGTERM 200 rounds of 10 ms, about two seconds, before the harder signal.
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(Millis(10));
    }
    // Still positive only if the loop ran out. SIGKILL cannot be caught, so the wait after it may
    // block.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  if (!logPath_.empty()) ::unlink(logPath_.c_str());
}

// Also reaps: waitpid gives 0 while the child runs and its pid once it has ended. After that pid_
// is -1 and later calls return false without asking the kernel.
bool ClientProcess::alive() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

int ClientProcess::openDescriptors() const {
  DIR* d = ::opendir(("/proc/" + std::to_string(pid_) + "/fd").c_str());
  // -1 means the count could not be read, for example because the process has been reaped; it is
  // not a count of zero.
  if (!d) return -1;
  int n = 0;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] != '.') ++n;
  }
  ::closedir(d);
  return n;
}

// Returns early once the count fits. An unreadable count of -1 also ends the wait and passes for
// any limit from 0 up, so callers need alive() first, as expectRecovered() does.
int ClientProcess::waitDescriptorsAtMost(int limit, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int n = openDescriptors();
  while (n > limit && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(Millis(20));
    n = openDescriptors();
  }
  return n;
}

int ClientProcess::settledDescriptors(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int n = openDescriptors();
  // Needs five equal reads in a row, at least 100 ms of calm; any change starts again from 0.
  // Counts of 12, 11, 11 leave same at 1. When time runs out, the last count is returned even if
  // it was still moving.
  for (int same = 0; same < 5 && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(Millis(20));
    const int now = openDescriptors();
    same = now == n ? same + 1 : 0;
    n = now;
  }
  return n;
}

// Reads the file afresh on each call, so it also works while the client is still writing. A file
// that cannot be opened gives an empty string.
std::string ClientProcess::log() const {
  std::ifstream in(logPath_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vesk::testing
