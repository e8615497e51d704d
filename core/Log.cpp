#include "Log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace vesk {

namespace {

// The stamp changes once a second; formatting it per line would take the C library's time-zone
// lock on every connection, which the event loops then contend for.
std::string_view stampNow() {
  thread_local std::time_t cachedSecond = -1;
  thread_local char stamp[32];
  thread_local std::size_t length = 0;
  const std::time_t now = std::time(nullptr);
  if (now != cachedSecond) {
    std::tm local{};
    localtime_r(&now, &local);
    length = std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
    cachedSecond = now;
  }
  return {stamp, length};
}

}  // namespace

void Logger::print(std::string_view message) {
  std::string line;
  line.reserve(prefix_.size() + 20 + message.size() + 1);
  line = prefix_;
  line += stampNow();
  line += message;
  if (line.empty() || line.back() != '\n') line += '\n';
  // One write per line, no lock and no stdio buffer: the kernel keeps each line whole, and the
  // loops never queue behind each other to log.
  const int fd = fd_.load(std::memory_order_relaxed);
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

void Logger::fatal(std::string_view message) {
  print(message);
  // The loops keep running until the process is gone: static destructors (these loggers, the
  // DNS cache) must not run under them, so leave without exit handlers once the streams are out.
  std::fflush(nullptr);
  std::_Exit(1);
}

void Logger::redirect(std::FILE* out) {
  std::fflush(out);
  fd_.store(::fileno(out), std::memory_order_relaxed);
}

Logger& coreLog() {
  static Logger log(stderr, "");
  return log;
}

Logger& socksLog() {
  static Logger log(stdout, "socks5: ");
  return log;
}

std::string oneDecimal(double seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", seconds);
  return buf;
}

}  // namespace vesk
