#include "Log.h"

#include <cstdlib>
#include <ctime>

namespace vesk {

void Logger::print(std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  std::string line = prefix_;
  line += stamp;
  line += message;
  if (line.empty() || line.back() != '\n') line += '\n';
  std::lock_guard lock(mu_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

void Logger::fatal(std::string_view message) {
  print(message);
  std::exit(1);
}

void Logger::redirect(std::FILE* out) {
  std::lock_guard lock(mu_);
  out_ = out;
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
