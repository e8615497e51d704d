/*
 * Starts a program with three pipes and turns its output into lines that tests can wait for.
 * spawn() makes the pipes, starts one reader thread for each output stream, then writes the input
 * text. The readers append to lines_ and set ended_ under mu_ and signal changed_; waitForLine()
 * and waitExit() sleep on that condition until their line or the end of the output. The destructor
 * stops a child whose status was not collected, joins the readers and only then closes the
 * descriptors.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace vesk::testing {
namespace {

// Takes the code as a parameter because posix_spawnp returns its error and need not set errno.
Error sysError(const std::string& what, int err) { return Error(what + ": " + std::strerror(err)); }

}  // namespace

Result<std::unique_ptr<ChildProcess>> ChildProcess::spawn(Options options) {
  // A child that exits before reading its input must not end the test with SIGPIPE.
  static const bool sigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)sigpipeIgnored;
  std::vector<char*> argv;
  for (auto& a : options.argv) argv.push_back(a.data());
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return sysError("pipe", errno);
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return sysError("pipe", errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 lack the close-on-exec flag, so of these pipes the child keeps just
  // descriptors 0 to 2.
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::unique_ptr<ChildProcess> child(new ChildProcess());
  int rc = posix_spawnp(&child->pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop the child's ends: a write end left open here would keep the readers from
  // ever seeing the end of the output.
  for (int fd : {in[0], out[1], err[1]}) ::close(fd);
  child->stdinFd_ = in[1];
  child->outFds_[0] = out[0];
  child->outFds_[1] = err[0];
  if (rc != 0) {
    child->pid_ = -1;
    return sysError("spawn " + options.argv[0], rc);
  }
  // Readers start before the input is written; otherwise a child that fills its output pipe while
  // input is still coming could block, and the write below with it.
  for (int i = 0; i < 2; ++i) child->readers_[i] = std::thread([c = child.get(), i] { c->readStream(i); });

  std::size_t written = 0;
  while (written < options.stdinText.size()) {
    ssize_t n = ::write(child->stdinFd_, options.stdinText.data() + written, options.stdinText.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;  // the child is gone already; its exit status tells the test why
    written += static_cast<std::size_t>(n);
  }
  if (!options.keepStdinOpen) {
    ::close(child->stdinFd_);
    child->stdinFd_ = -1;
  }
  return child;
}

void ChildProcess::readStream(int index) {
  std::string pending;
  char chunk[4096];
  for (;;) {
    ssize_t n = ::read(outFds_[index], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(chunk, static_cast<std::size_t>(n));
    std::size_t nl;
    std::lock_guard lock(mu_);
    while ((nl = pending.find('\n')) != std::string::npos) {
      lines_[index].push_back(pending.substr(0, nl));
      pending.erase(0, nl + 1);
    }
    changed_.notify_all();
  }
  // An unfinished last line counts as a line. ended_ is set under the same lock, so a waiter that
  // sees the end can see every line too.
  std::lock_guard lock(mu_);
  if (!pending.empty()) lines_[index].push_back(pending);
  ended_[index] = true;
  changed_.notify_all();
}

std::optional<std::string> ChildProcess::waitForLine(Out stream, const std::string& needle,
                                                     std::chrono::milliseconds timeout) {
  const int index = static_cast<int>(stream);
  std::unique_lock lock(mu_);
  std::optional<std::string> found;
  changed_.wait_for(lock, timeout, [&] {
    for (const auto& line : lines_[index]) {
      if (line.find(needle) != std::string::npos) {
        found = line;
        return true;
      }
    }
    return ended_[index];
  });
  return found;
}

std::vector<std::string> ChildProcess::lines(Out stream) const {
  std::lock_guard lock(mu_);
  return lines_[static_cast<int>(stream)];
}

std::string ChildProcess::text(Out stream) const {
  std::string out;
  for (const auto& line : lines(stream)) out += line + "\n";
  return out;
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
  // waitpid can collect a child only once, so the status is kept for later calls.
  if (status_) return status_;
  // Both output pipes close when the child exits; only then is waitpid sure not to block.
  std::unique_lock lock(mu_);
  if (!changed_.wait_for(lock, timeout, [&] { return ended_[0] && ended_[1]; })) return std::nullopt;
  lock.unlock();
  int raw = 0;
  if (::waitpid(pid_, &raw, 0) != pid_) return std::nullopt;
  // A child ended by SIGTERM, signal 15, gives 143.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status_;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGTERM);
    if (!waitExit(std::chrono::seconds(3))) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  for (auto& reader : readers_) {
    if (reader.joinable()) reader.join();
  }
  for (int fd : {outFds_[0], outFds_[1], stdinFd_}) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace vesk::testing
