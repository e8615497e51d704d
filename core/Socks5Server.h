#pragma once
// The local SOCKS5 front end: no authentication, CONNECT and UDP ASSOCIATE, listening on the
// loopback addresses only. Each accepted connection is one coroutine that stays on one loop.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Async.h"
#include "Socks5Wire.h"
#include "Stream.h"
#include "VeskDialer.h"

namespace vesk {

struct AssociateRequest {
  tcp::socket* control = nullptr;  // the client's control connection; the handler reads the rest of it
  tcp::endpoint client;
  socks5::Address destination;
};

// Shared so that sessions and accept loops keep the server alive after its owner let go (a
// stopped instance's open sessions run on until they end).
class Socks5Server : public std::enable_shared_from_this<Socks5Server> {
 public:
  using ConnectDialer = std::function<awaitable<Result<std::unique_ptr<Stream>>>(std::string addr, ConnectRequest req)>;
  // Writes its own reply on the control connection; returns when the association ends.
  using AssociateHandler = std::function<awaitable<Error>(AssociateRequest req)>;

  // loops: the single-threaded event loops that serve sessions. The first one listens; while the
  // server is busy the others listen too, each keeping the sessions it accepts. Without (or with
  // one) the server accepts on io and runs each session on a strand of io.
  static std::shared_ptr<Socks5Server> create(asio::io_context& io, ConnectDialer dialer, AssociateHandler associate,
                                              std::vector<asio::any_io_executor> loops = {});
  ~Socks5Server();

  // Opens 127.0.0.1 and, where the system has IPv6, ::1 at the port of socks5Addr ("host:port";
  // the host is not used). Returns the listen error.
  Error listen(const std::string& socks5Addr);
  std::uint16_t port() const { return port_; }
  std::string listenAddress() const;

  // Accepts until close() (no error) or an accept failure that is not transient (that error).
  awaitable<Error> serve();
  void close();

  // Sessions still running; tests and the robustness suite watch it return to zero.
  static std::size_t activeSessions();

 private:
  Socks5Server(asio::io_context& io, ConnectDialer dialer, AssociateHandler associate,
               std::vector<asio::any_io_executor> loops);
  // A listening socket on one loop: the socket itself on the first loop, a duplicate of its
  // descriptor on each other loop. A duplicate is in its loop's reactor only while the server is
  // busy (spread); otherwise it is parked, so a new connection wakes one loop, not all of them.
  // Touched only on its own loop once serving.
  struct Listener {
    std::unique_ptr<tcp::acceptor> acceptor;
    tcp protocol = tcp::v4();
    int parked = -1;  // the duplicate's descriptor while it is out of the reactor
    bool primary = true;
  };
  struct ServeState;
  // A session counted, for this server and for the process, from its accept until it ends (or
  // its task is dropped unrun).
  class SessionShare {
   public:
    explicit SessionShare(std::atomic<int>& sessions);
    SessionShare(SessionShare&& other) noexcept : sessions_(std::exchange(other.sessions_, nullptr)) {}
    SessionShare& operator=(SessionShare&&) = delete;
    ~SessionShare();

   private:
    std::atomic<int>* sessions_;
  };

  void startAccepting(Listener& listener);
  // Returns when the listener is closed or parked (no error) or fails for good.
  awaitable<Error> acceptLoop(Listener& listener);
  // On the first loop, after each accept: spreads listening over all loops once the server is busy.
  void noteLoad();
  // On the first loop while spread: parks the other loops' listeners after a quiet second.
  awaitable<void> watchLoad();
  awaitable<void> session(tcp::socket client, tcp::endpoint peer, SessionShare share);
  awaitable<Error> handleSession(tcp::socket& client, const tcp::endpoint& peer);
  awaitable<Error> handleConnect(tcp::socket& client, const std::string& clientAddr, socks5::Request& req);

  asio::io_context& io_;
  ConnectDialer dialer_;
  AssociateHandler associate_;
  std::vector<asio::any_io_executor> loops_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::shared_ptr<ServeState> serveState_;
  std::uint16_t port_ = 0;
  std::atomic<bool> closing_{false};
  // Sessions of this server, and the most at once since the last look (for spreading).
  std::atomic<int> sessions_{0};
  std::atomic<int> peak_{0};
  bool spread_ = false;                            // first loop only
  std::unique_ptr<asio::steady_timer> quietTick_;  // first loop only, while spread
};

// Reply code for a dial error, by its cause (never by its wording).
std::uint8_t replyFor(const Error& dialError);

// Copies both directions until both ended or one failed; half-closes a destination whose
// source ended. Returns the first failure.
awaitable<std::error_code> relay(Stream& a, Stream& b);

}  // namespace vesk
