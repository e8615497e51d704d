// Preloaded into the app by run-font-read-test.sh. It stands in front of fontconfig's FcInit and
// the C library's environment writers: the first FcInit is held open for a while, as on a desktop
// with many fonts, and an environment write from any other thread while it runs ends the process
// with status 86 and a line naming the variable. fontconfig (and expat beneath it) call getenv,
// which walks the environment without a lock, so a setenv elsewhere can free the array it walks.
// A write made before any reading has begun first gives one a moment to begin: a pool thread that
// was asked to read but had not started yet would otherwise hide the overlap.

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

std::atomic<int> g_reading{0};
std::atomic<bool> g_held{false};
thread_local bool t_reading = false;
std::mutex g_mutex;
std::condition_variable g_begun;

template <class Function>
Function next(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

void check(const char* writer, const char* name) {
  if (t_reading) return;
  if (!g_held.load()) {
    std::unique_lock lock(g_mutex);
    g_begun.wait_for(lock, std::chrono::milliseconds(200), [] { return g_held.load(); });
  }
  if (g_reading.load() == 0) return;
  std::fprintf(stderr, "environment written while fontconfig reads it: %s(%s)\n", writer, name ? name : "");
  _exit(86);
}

}  // namespace

extern "C" {

int FcInit() {
  using Init = int (*)();
  static const Init real = next<Init>("FcInit");
  t_reading = true;
  ++g_reading;
  bool first = false;
  {
    const std::lock_guard lock(g_mutex);
    first = !g_held.exchange(true);
  }
  g_begun.notify_all();
  if (first) {
    std::fprintf(stderr, "font configuration read held open\n");
    // Long enough that the application object is made while the reading runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  const int result = real();
  --g_reading;
  t_reading = false;
  return result;
}

int setenv(const char* name, const char* value, int overwrite) {
  using Set = int (*)(const char*, const char*, int);
  static const Set real = next<Set>("setenv");
  check("setenv", name);
  return real(name, value, overwrite);
}

int unsetenv(const char* name) {
  using Unset = int (*)(const char*);
  static const Unset real = next<Unset>("unsetenv");
  check("unsetenv", name);
  return real(name);
}

int putenv(char* text) {
  using Put = int (*)(char*);
  static const Put real = next<Put>("putenv");
  check("putenv", text);
  return real(text);
}

int clearenv() {
  using Clear = int (*)();
  static const Clear real = next<Clear>("clearenv");
  check("clearenv", nullptr);
  return real();
}

}  // extern "C"
