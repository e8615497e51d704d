#pragma once
// The core's two log streams: its own lines on standard error, and the SOCKS5 front end's on
// standard output with the "socks5: " prefix. Each line is "YYYY/MM/DD HH:MM:SS message".

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

namespace vesk {

class Logger {
 public:
  Logger(std::FILE* out, std::string prefix) : fd_(::fileno(out)), prefix_(std::move(prefix)) {}
  void print(std::string_view message);
  // Logs and ends the process with status 1, as every fatal start-up or accept error does.
  [[noreturn]] void fatal(std::string_view message);
  // Tests point the streams at a capture file.
  void redirect(std::FILE* out);

 private:
  std::atomic<int> fd_;
  std::string prefix_;
};

Logger& coreLog();
Logger& socksLog();

// "%.1f" of a duration in seconds, as the close lines print it.
std::string oneDecimal(double seconds);

}  // namespace vesk
