// vesk-client: a local SOCKS5 proxy for one signed-in session, started by the app.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ErrorText.h"
#include "HostPort.h"
#include "Log.h"
#include "OpenFileLimit.h"
#include "Runtime.h"
#include "VeskInstance.h"

int main(int argc, char** argv) {
  using namespace vesk;
  std::vector<std::string> args(argv + 1, argv + argc);
  FlagOutcome flags = parseFlags(args);
  if (!flags.config) {
    std::fputs(flags.output.c_str(), stderr);
    return flags.exitStatus;
  }
  Config cfg = *flags.config;
  if (cfg.SidHex.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // Read from standard input, so the key stays out of the process's argument list; no line or an
  // empty one ends in the usage text and status 1.
  auto keyLine = readKeyLine(STDIN_FILENO);
  if (!keyLine || keyLine->empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (Error e = decodeCredentials(cfg, *keyLine)) coreLog().fatal(e.message());
  auto server = parseServerAddr(cfg.ServerAddr);
  // fatal() has to end the process here: *server is read below without another check.
  if (!server) coreLog().fatal(server.error().message());

  // Raised before the listener opens, since proxied connections take file descriptors.
  raiseOpenFileLimit();
  Runtime runtime;
  VeskDialer::Options options;
  options.server = *server;
  options.key = cfg.SessionKey;
  options.sid = cfg.SID;
  options.allTunnel = cfg.AllTunnel;
  auto instance = VeskInstance::create(runtime.io(), options, runtime.executors());
  if (!instance) coreLog().fatal(instance.error().message());

  const std::string sidText = EncodeHex(cfg.SID);
  coreLog().print("vesk-client: SOCKS5 " + cfg.Socks5Addr + " " + kArrow + " vesk " + cfg.ServerAddr +
                  " (sid=" + sidText + ")");
  if (Error e = (*instance)->listen(cfg.Socks5Addr)) coreLog().fatal(e.message());

  // The coroutine reaches instance by reference, which holds because runHere() keeps this stack
  // frame alive while the loop runs.
  asio::co_spawn(
      runtime.io(),
      [&]() -> awaitable<void> {
        Error e = co_await (*instance)->serve();
        // A return from serve() is fatal even without an error; the fixed text then stands in for
        // the message.
        coreLog().fatal(e ? e.message() : "accept loop ended");
      },
      asio::detached);
  runtime.runHere();
  return 1;
}
