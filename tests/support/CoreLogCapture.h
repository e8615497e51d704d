#pragma once
// Points the core's log at a temporary file for the life of the object, so a test can wait for
// and count the lines the relay writes. Shared by the UDP unit and end-to-end tests.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Log.h"

namespace vesk::testing {

class CoreLogCapture {
 public:
  CoreLogCapture() : file_(std::tmpfile()) {
    if (file_ != nullptr) coreLog().redirect(file_);
  }
  ~CoreLogCapture() {
    coreLog().redirect(stderr);
    if (file_ != nullptr) std::fclose(file_);
  }
  CoreLogCapture(const CoreLogCapture&) = delete;
  CoreLogCapture& operator=(const CoreLogCapture&) = delete;

  bool ok() const { return file_ != nullptr; }

  // Every line written so far, without the time stamp.
  std::vector<std::string> lines() const {
    std::string text;
    char chunk[8192];
    off_t at = 0;
    for (;;) {
      ssize_t n = ::pread(::fileno(file_), chunk, sizeof chunk, at);
      if (n <= 0) break;
      text.append(chunk, static_cast<std::size_t>(n));
      at += n;
    }
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = text.substr(start, nl - start);
      // "YYYY/MM/DD HH:MM:SS " comes first on every line.
      out.push_back(line.size() >= kStampLength ? line.substr(kStampLength) : line);
    }
    return out;
  }

  std::size_t count(const std::string& needle) const {
    std::size_t n = 0;
    for (const auto& line : lines()) n += line.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }

  // The first line containing needle, seen so far or within the time limit.
  std::optional<std::string> waitFor(const std::string& needle,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(3)) const {
    return waitForCount(needle, 1, timeout);
  }

  // The n-th line containing needle, once there are at least n of them.
  std::optional<std::string> waitForCount(const std::string& needle, std::size_t n,
                                          std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      std::size_t seen = 0;
      for (const auto& line : lines()) {
        if (line.find(needle) != std::string::npos && ++seen == n) return line;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  static constexpr std::size_t kStampLength = 20;
  std::FILE* file_;
};

}  // namespace vesk::testing
