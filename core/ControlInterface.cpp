// The exported C functions: one core instance inside a host process, composed exactly like the
// program, with its own run time.
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "CommandLine.h"
#include "HostPort.h"
#include "Log.h"
#include "Runtime.h"
#include "VeskControl.h"
#include "VeskInstance.h"

namespace {

using namespace vesk;

// Guards macLn. VeskStart holds it from the already-running check until the new instance is
// stored, so two concurrent starts cannot both succeed.
std::mutex macMu;
std::shared_ptr<VeskInstance> macLn;  // the running instance (its listener), or none

// Created on first use and never deleted, so later starts reuse it and no static destructor tears
// it down at process exit under tasks still running on it.
Runtime& runtime() {
  static Runtime* rt = new Runtime();  // lives as long as the host process
  return *rt;
}

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// Runs detached on the shared run time and holds its own reference, so the instance stays alive
// until serve returns even if VeskStop has already reset macLn.
awaitable<void> serveTask(std::shared_ptr<VeskInstance> instance, std::string socks5, std::string server) {
  coreLog().print("vesk-client: SOCKS5 " + socks5 + " \xE2\x86\x92 vesk " + server);
  Error e = co_await instance->serve();
  if (e) coreLog().print("vesk-client: " + e.message());
  std::lock_guard lock(macMu);
  // A stop and a new start may have replaced macLn by the time serve returns; the identity check
  // keeps this task from clearing the newer instance.
  if (macLn == instance) {
    instance->close();
    macLn.reset();
  }
}

}  // namespace

// Returns 0 once listening, -1 for a bad sid, -2 for a bad key, -3 for a bad server address, -4
// when creating or listening fails and -10 when an instance already runs. A null string counts as
// empty, so a null sidHex decodes to 0 bytes, not 4, and gives -1.
extern "C" int VeskStart(const char* sidHex, const char* keyHex, const char* socks5Addr, const char* serverAddr,
                         int allTunnel) {
  Config cfg;
  cfg.SidHex = text(sidHex);
  const std::string key = text(keyHex);
  const std::string socks5 = text(socks5Addr);
  const std::string server = text(serverAddr);
  auto sid = DecodeHex(cfg.SidHex);
  if (!sid || sid->size() != 4) return -1;
  auto keyBytes = DecodeHex(key);
  if (!keyBytes || keyBytes->size() != 32) return -2;
  auto endpoint = parseServerAddr(server);
  if (!endpoint) return -3;

  std::lock_guard lock(macMu);
  if (macLn) {
    coreLog().print("vesk-client: VeskStart: already running on " + macLn->listenAddress());
    return -10;
  }
  VeskDialer::Options options;
  options.server = *endpoint;
  std::copy(keyBytes->begin(), keyBytes->end(), options.key.begin());
  std::copy(sid->begin(), sid->end(), options.sid.begin());
  options.allTunnel = allTunnel != 0;
  auto created = VeskInstance::create(runtime().io(), options, runtime().executors());
  if (!created) return -4;
  std::shared_ptr<VeskInstance> instance = std::move(*created);
  // Listening happens here rather than in the serve task, so that a busy or malformed address
  // reaches the caller as a return code.
  if (Error e = instance->listen(socks5)) {
    coreLog().print("vesk-client: VeskStart: listen " + socks5 + ": " + e.message());
    return -4;
  }
  macLn = instance;
  asio::co_spawn(runtime().io(), serveTask(instance, socks5, server), asio::detached);
  return 0;
}

extern "C" void VeskStop(void) {
  std::lock_guard lock(macMu);
  if (macLn) {
    macLn->close();
    macLn.reset();
  }
  coreLog().print("vesk-client: VeskStop: stopped");
}

extern "C" int VeskSetRules(const void* zipBytes, int zipLen) {
  std::shared_ptr<VeskInstance> instance;
  {
    std::lock_guard lock(macMu);
    // The copied pointer keeps the instance alive if VeskStop runs meanwhile, and lets the rules
    // load without holding the lock.
    instance = macLn;
  }
  if (!instance) {
    coreLog().print("vesk-client: VeskSetRules: not started");
    return -2;
  }
  // Tested before the cast to size_t below, where a negative length would turn into a huge one.
  if (!zipBytes || zipLen <= 0) {
    coreLog().print("vesk-client: VeskSetRules: empty zip data");
    return -3;
  }
  ByteView data(static_cast<const std::uint8_t*>(zipBytes), static_cast<std::size_t>(zipLen));
  if (Error e = instance->dialer().SetRoutingRulesZip(data)) {
    coreLog().print("vesk-client: VeskSetRules: " + e.message());
    return -4;
  }
  return 0;
}

extern "C" void VeskFree(void* p) { std::free(p); }
