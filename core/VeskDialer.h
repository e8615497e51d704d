#pragma once
// The core's composition root: the node's address and the session credentials, the shared AES
// block, the split router, and (with the UDP and DNS planes) the route tables. One per serving
// instance, alive as long as the instance's sessions.

#include <array>
#include <memory>
#include <string>

#include "CommandLine.h"
#include "DirectRouter.h"
#include "Socks5Wire.h"
#include "Splitter.h"
#include "Stream.h"
#include "UdpRouter.h"
#include "crypto/Ctr.h"

namespace vesk {

// What the front end hands the UDP ASSOCIATE handler.
struct AssociateRequestView {
  tcp::socket* control = nullptr;  // the client's control connection; read until it ends
  tcp::endpoint client;
};

// What the front end hands the CONNECT dialer besides the destination text.
struct ConnectRequest {
  socks5::Address destination;  // name as sent, and the resolved address when there is one
  std::string clientAddr;
};

inline constexpr auto kDialTimeout = std::chrono::seconds(10);
inline constexpr auto kStatusTimeout = std::chrono::seconds(25);

class VeskDialer : public std::enable_shared_from_this<VeskDialer> {
 public:
  struct Options {
    ServerEndpoint server;
    std::array<std::uint8_t, 32> key{};
    std::array<std::uint8_t, 4> sid{};
    bool allTunnel = false;
    // Route lifetimes; tests shorten them.
    UdpRouter::Timing udpTiming{};
    Clock::duration directIdle = directUDPIdleTimeout;
  };
  // "aes.NewCipher: ..." when the key is refused.
  static Result<std::shared_ptr<VeskDialer>> New(const asio::any_io_executor& ex, const Options& options);

  // The node's "host:port" (IPv6 host in brackets), for TCP, UDP and the DNS plane alike.
  std::string serverAddress() const;
  Splitter& splitter() { return splitter_; }

  awaitable<Result<std::unique_ptr<Stream>>> splitDial(std::string addr, ConnectRequest req);
  awaitable<Result<std::unique_ptr<Stream>>> dialTCP(std::string addr, ConnectRequest req);

  // The UDP ASSOCIATE handler; returns when the association ends.
  awaitable<Error> handleAssociate(AssociateRequestView req);
  // The splitter's DNS query operation: the node's DNS plane with a 3-second limit and the cache.
  awaitable<Result<Bytes>> dnsQueryForSplit(Bytes query);
  // Replaces the splitter's lists from a rules archive.
  Error SetRoutingRulesZip(ByteView zipBytes);
  // A stopped instance's route sweep ends once its last route is gone.
  void stop() { udp_->stop(); }

  UdpRouter& udpRouter() { return *udp_; }
  DirectRouter& directRouter() { return *direct_; }
  const crypto::AesBlock& block() const { return block_; }
  const std::array<std::uint8_t, 4>& sid() const { return sid_; }
  // The node's UDP address, resolved anew like every association does.
  awaitable<Result<udp::endpoint>> resolveServerUdp();

 private:
  VeskDialer(const asio::any_io_executor& ex, const Options& options, crypto::AesBlock block);
  awaitable<Result<tcp::socket>> dialServer();

  std::string host_;
  long long port_;
  std::array<std::uint8_t, 4> sid_;
  crypto::AesBlock block_;
  std::shared_ptr<UdpRouter> udp_;
  std::shared_ptr<DirectRouter> direct_;
  Splitter splitter_;
};

// Dials "ip:port" text directly with the 10-second limit.
awaitable<Result<tcp::socket>> dialDirect(std::string addr);

}  // namespace vesk
