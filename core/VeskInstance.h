#pragma once
// One serving core: the dialer and the SOCKS5 front end wired together. The program and the
// in-process control interface build it the same way.

#include <memory>

#include "Socks5Server.h"
#include "VeskDialer.h"

namespace vesk {

class VeskInstance {
 public:
  // Sessions run on the given loops (by default strands of io).
  static Result<std::unique_ptr<VeskInstance>> create(asio::io_context& io, const VeskDialer::Options& options,
                                                      std::vector<asio::any_io_executor> loops = {});

  Error listen(const std::string& socks5Addr) { return server_->listen(socks5Addr); }
  awaitable<Error> serve() { return server_->serve(); }
  // Closes the listeners; open sessions and associations run on until they end.
  void close() {
    server_->close();
    dialer_->stop();
  }
  std::uint16_t port() const { return server_->port(); }
  std::string listenAddress() const { return server_->listenAddress(); }
  VeskDialer& dialer() { return *dialer_; }

 private:
  VeskInstance() = default;
  std::shared_ptr<VeskDialer> dialer_;
  std::shared_ptr<Socks5Server> server_;
};

}  // namespace vesk
