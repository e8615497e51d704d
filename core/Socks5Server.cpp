#include "Socks5Server.h"

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <future>
#include <new>

#include "ErrorText.h"
#include "HostPort.h"
#include "Log.h"
#include "RelayBuffer.h"
#include "SystemResolver.h"

namespace vesk {
namespace {

std::atomic<std::size_t> gActiveSessions{0};

// Writes one direction relays in a row before letting the other tasks of its loop run.
constexpr int kChunksBeforeYield = 8;

// Sessions at once from which every loop listens, and how long the server must stay below that
// before the first loop listens alone again.
constexpr int kSpreadAt = 3;
constexpr auto kQuietBeforeParking = std::chrono::seconds(1);

std::string endpointText(const tcp::endpoint& ep) { return JoinHostPort(ep.address().to_string(), ep.port()); }

protocol::IPAddress toIP(const asio::ip::address& a) {
  if (a.is_v4()) return protocol::IPAddress(a.to_v4().to_bytes());
  return protocol::IPAddress(a.to_v6().to_bytes());
}

// Whether the caller is already on ex's loop, where waiting for a post to it would never end.
bool runningOn(const asio::any_io_executor& ex) {
  if (const auto* loop = ex.target<asio::io_context::executor_type>()) return loop->running_in_this_thread();
  if (const auto* strand = ex.target<asio::strand<asio::io_context::executor_type>>())
    return strand->running_in_this_thread();
  return false;
}

bool transientAcceptError(const std::error_code& ec) {
  // Asio reports accept errors in its own system category, so compare errno values.
  if (ec.category() != asio::error::get_system_category() && ec.category() != std::generic_category()) return false;
  switch (ec.value()) {
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
    case ECONNABORTED:
    case EPROTO: return true;
    default: return false;
  }
}

awaitable<std::error_code> pipe(Stream& from, Stream& to) {
  auto fail = [&](std::error_code ec) {
    from.close();
    to.close();
    return ec;
  };
  for (;;) {
    // Waits without a buffer; takes one only while data is crossing.
    if (auto ec = co_await from.waitReadable()) co_return fail(ec);
    RelayBuffer buffer;
    for (int chunks = 1;; ++chunks) {
      // Reads of kReadSize each while they come back full, up to the buffer's room, then one
      // write of all of them: a stream that keeps coming costs the next hop one wake-up and this
      // loop one send per few reads. A read that did not fill its slot took all there was.
      std::size_t filled = 0;
      std::error_code readEc;
      bool drained = false;
      while (filled < RelayBuffer::kSize) {
        auto [ec, n] = from.tryRead(buffer.buffer(filled, RelayBuffer::kReadSize));
        filled += n;
        readEc = ec;
        drained = !ec && n < RelayBuffer::kReadSize;
        if (ec || drained) break;
      }
      if (filled > 0) {
        if (auto writeEc = co_await to.writeAll(buffer.buffer(0, filled))) co_return fail(writeEc);
      }
      if (readEc == asio::error::eof) {
        to.closeWrite();
        co_return std::error_code{};
      }
      if (readEc == asio::error::would_block || drained) break;
      if (readEc) co_return fail(readEc);
      // Waiting re-checks readiness, so nothing that arrives meanwhile is missed. A source that
      // never runs dry would otherwise keep the loop from its other connections.
      if (chunks % kChunksBeforeYield == 0)
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    }
  }
}

}  // namespace

std::uint8_t replyFor(const Error& dialError) {
  const std::error_code ec = dialError.code();
  if (ec == std::errc::connection_refused || ec == asio::error::connection_refused) return socks5::kConnectionRefused;
  if (ec == std::errc::network_unreachable || ec == asio::error::network_unreachable)
    return socks5::kNetworkUnreachable;
  return socks5::kHostUnreachable;
}

awaitable<std::error_code> relay(Stream& a, Stream& b) {
  // The reverse direction runs as a task of its own and this one waits for it through a timer
  // that never expires (cancelling it is the signal). Cheaper per connection than a parallel
  // group of two tasks; both share the session's executor, so the flags need no lock. A failing
  // direction closes both streams itself, which ends the other one.
  const auto ex = co_await asio::this_coro::executor;
  asio::steady_timer joined(ex, asio::steady_timer::time_point::max());
  std::error_code down;
  bool downEnded = false;
  asio::co_spawn(ex, pipe(b, a), [&](std::exception_ptr failure, std::error_code ec) {
    down = failure ? asio::error::fault : ec;
    downEnded = true;
    joined.cancel();
  });
  std::error_code up;
  try {
    up = co_await pipe(a, b);
  } catch (const std::bad_alloc&) {
    // No buffer for this direction: end the session, but only return once the other task,
    // which uses these streams and locals, has ended too.
    a.close();
    b.close();
    up = asio::error::no_memory;
  }
  if (!downEnded) co_await joined.async_wait(useTuple);
  co_return up ? up : down;
}

std::size_t Socks5Server::activeSessions() { return gActiveSessions.load(); }

Socks5Server::SessionShare::SessionShare(std::atomic<int>& sessions) : sessions_(&sessions) {
  sessions_->fetch_add(1, std::memory_order_relaxed);
  ++gActiveSessions;
}

Socks5Server::SessionShare::~SessionShare() {
  if (sessions_ == nullptr) return;  // moved from
  sessions_->fetch_sub(1, std::memory_order_relaxed);
  --gActiveSessions;
}

std::shared_ptr<Socks5Server> Socks5Server::create(asio::io_context& io, ConnectDialer dialer,
                                                   AssociateHandler associate,
                                                   std::vector<asio::any_io_executor> loops) {
  return std::shared_ptr<Socks5Server>(new Socks5Server(io, std::move(dialer), std::move(associate), std::move(loops)));
}

Socks5Server::Socks5Server(asio::io_context& io, ConnectDialer dialer, AssociateHandler associate,
                           std::vector<asio::any_io_executor> loops)
    : io_(io), dialer_(std::move(dialer)), associate_(std::move(associate)), loops_(std::move(loops)) {}

struct Socks5Server::ServeState {
  explicit ServeState(const asio::any_io_executor& ex) : done(ex) {}
  // Loops may fail at once; the first failure is the one reported.
  void fail(Error err) {
    if (err && !reported.exchange(true)) {
      failure = std::move(err);
      done.set();
    }
  }
  AsyncEvent done;
  Error failure;
  std::atomic<bool> reported{false};
  std::atomic<int> primariesLeft{0};
};

Socks5Server::~Socks5Server() {
  for (auto& l : listeners_) {
    if (l->parked >= 0) ::close(l->parked);
  }
}

Error Socks5Server::listen(const std::string& socks5Addr) {
  auto listenError = [&](const std::string& why, std::error_code ec = {}) {
    return Error("listen tcp " + socks5Addr + ": " + why, ec);
  };
  auto split = SplitHostPort(socks5Addr);
  if (!split) return Error("listen tcp: " + split.error().message());
  auto port = ParseDecimal(split->port);
  if (!port || *port < 0 || *port > 65535) return listenError("address " + split->port + ": invalid port");

  // The port is one exclusive socket, so a port that is taken still fails the bind. Its
  // duplicates for the other loops start parked (see Listener).
  const std::vector<asio::any_io_executor> loops =
      loops_.size() > 1 ? loops_ : std::vector<asio::any_io_executor>{io_.get_executor()};
  auto open = [&](const asio::ip::address& address, std::uint16_t p) -> std::error_code {
    auto primary = std::make_unique<Listener>();
    primary->acceptor = std::make_unique<tcp::acceptor>(loops.front());
    tcp::endpoint ep(address, p);
    primary->protocol = ep.protocol();
    tcp::acceptor& acceptor = *primary->acceptor;
    std::error_code ec;
    acceptor.open(ep.protocol(), ec);
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec && address.is_v6()) acceptor.set_option(asio::ip::v6_only(true), ec);
    if (!ec) acceptor.bind(ep, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return ec;
    port_ = acceptor.local_endpoint().port();
    const int fd = acceptor.native_handle();
    listeners_.push_back(std::move(primary));
    for (std::size_t i = 1; i < loops.size(); ++i) {
      const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (copy < 0) break;  // the loops that have the socket serve it
      auto spare = std::make_unique<Listener>();
      spare->acceptor = std::make_unique<tcp::acceptor>(loops[i]);
      spare->protocol = ep.protocol();
      spare->parked = copy;
      spare->primary = false;
      listeners_.push_back(std::move(spare));
    }
    return {};
  };
  if (auto ec = open(asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(*port))) {
    return Error("listen tcp 127.0.0.1:" + split->port + ": bind: " + errText(ec), ec);
  }
  // IPv6 loopback is best effort: a system without it serves IPv4 only.
  open(asio::ip::make_address("::1"), port_);
  return {};
}

std::string Socks5Server::listenAddress() const { return "127.0.0.1:" + std::to_string(port_); }

void Socks5Server::close() {
  closing_ = true;
  auto shut = [self = shared_from_this()](Listener& l) {
    std::error_code ignored;
    l.acceptor->close(ignored);
    if (l.parked >= 0) ::close(l.parked);
    l.parked = -1;
    if (l.primary && self->quietTick_) self->quietTick_->cancel();
  };
  for (auto& l : listeners_) {
    if (runningOn(l->acceptor->get_executor())) {
      shut(*l);
      continue;
    }
    // Closed on the listener's own loop so it never races a pending accept; the caller waits,
    // so the port is free again when close() returns (a host may restart at once).
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> closed = done->get_future();
    asio::post(l->acceptor->get_executor(), [shut, listener = l.get(), done] {
      shut(*listener);
      done->set_value();
    });
    closed.wait_for(std::chrono::seconds(2));
  }
}

awaitable<Error> Socks5Server::serve() {
  auto state = std::make_shared<ServeState>(co_await asio::this_coro::executor);
  serveState_ = state;
  for (auto& l : listeners_) {
    if (l->primary) ++state->primariesLeft;
  }
  for (auto& l : listeners_) {
    if (l->primary) startAccepting(*l);
  }
  co_await state->done.wait();
  co_return state->reported.load() ? state->failure : Error{};
}

void Socks5Server::startAccepting(Listener& listener) {
  asio::co_spawn(
      listener.acceptor->get_executor(),
      [self = shared_from_this(), l = &listener, state = serveState_]() -> awaitable<void> {
        state->fail(co_await self->acceptLoop(*l));
        // Serving ends with the last of the first loop's listeners.
        if (l->primary && --state->primariesLeft == 0) state->done.set();
      },
      asio::detached);
}

void Socks5Server::noteLoad() {
  const int now = sessions_.load(std::memory_order_relaxed);
  for (int peak = peak_.load(std::memory_order_relaxed);
       now > peak && !peak_.compare_exchange_weak(peak, now, std::memory_order_relaxed);) {
  }
  if (spread_ || now < kSpreadAt || closing_) return;
  spread_ = true;
  for (auto& l : listeners_) {
    if (l->primary) continue;
    asio::post(l->acceptor->get_executor(), [self = shared_from_this(), listener = l.get()] {
      if (self->closing_ || listener->parked < 0) return;
      std::error_code ec;
      listener->acceptor->assign(listener->protocol, listener->parked, ec);
      if (ec) return;  // stays parked; the other loops serve
      listener->parked = -1;
      self->startAccepting(*listener);
    });
  }
  asio::co_spawn(listeners_.front()->acceptor->get_executor(), watchLoad(), asio::detached);
}

awaitable<void> Socks5Server::watchLoad() {
  auto self = shared_from_this();
  quietTick_ = std::make_unique<asio::steady_timer>(co_await asio::this_coro::executor);
  for (;;) {
    peak_.store(sessions_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    quietTick_->expires_after(kQuietBeforeParking);
    auto [ec] = co_await quietTick_->async_wait(useTuple);
    if (ec || closing_) co_return;
    if (peak_.load(std::memory_order_relaxed) < kSpreadAt) break;
  }
  spread_ = false;
  for (auto& l : listeners_) {
    if (l->primary) continue;
    asio::post(l->acceptor->get_executor(), [self, listener = l.get()] {
      if (self->closing_ || !listener->acceptor->is_open()) return;
      // Out of the reactor, descriptor kept: its pending accept ends as aborted.
      std::error_code ec;
      const int fd = listener->acceptor->release(ec);
      if (!ec) listener->parked = fd;
    });
  }
}

awaitable<Error> Socks5Server::acceptLoop(Listener& listener) {
  tcp::acceptor& acceptor = *listener.acceptor;
  const bool perLoop = loops_.size() > 1;
  for (;;) {
    // Each loop keeps the sessions it accepts; a lone listener gives each session a strand.
    const asio::any_io_executor sessionEx =
        perLoop ? acceptor.get_executor() : asio::any_io_executor(asio::make_strand(io_));
    tcp::endpoint peer;  // from accept itself, which saves asking the socket again
    auto [ec, socket] = co_await acceptor.async_accept(sessionEx, peer, useTuple);
    if (!ec) {
      auto ex = socket.get_executor();
      asio::co_spawn(
          ex,
          [self = shared_from_this(), s = std::move(socket), peer, share = SessionShare(sessions_)]() mutable
          -> awaitable<void> { co_await self->session(std::move(s), peer, std::move(share)); },
          asio::detached);
      if (perLoop && listener.primary) noteLoad();
      continue;
    }
    if (closing_ || ec == asio::error::operation_aborted) co_return Error{};
    if (transientAcceptError(ec)) {
      // Out of descriptors or a client that gave up: keep serving once the pressure eases.
      coreLog().print("socks5 accept: " + errText(ec) + " (retrying)");
      asio::steady_timer pause(co_await asio::this_coro::executor, std::chrono::milliseconds(100));
      co_await pause.async_wait(useTuple);
      continue;
    }
    co_return Error("accept tcp " + endpointText(acceptor.local_endpoint()) + ": " + errText(ec), ec);
  }
}

// The share lives in the coroutine's frame, so the session counts until it ends.
awaitable<void> Socks5Server::session(tcp::socket client, tcp::endpoint peer, [[maybe_unused]] SessionShare share) {
  client.set_option(tcp::no_delay(true));
  Error err = co_await handleSession(client, peer);
  if (err) socksLog().print("[E]: server: " + err.message());
  std::error_code ignored;
  if (client.is_open()) {
    // Unread request bytes would turn the close into a reset that can overtake a failure reply.
    client.shutdown(tcp::socket::shutdown_send, ignored);
    std::array<std::uint8_t, 512> sink;
    while (client.available(ignored) > 0 && !ignored) client.read_some(asio::buffer(sink), ignored);
  }
  client.close(ignored);
}

awaitable<Error> Socks5Server::handleSession(tcp::socket& client, const tcp::endpoint& peer) {
  const std::string clientAddr = endpointText(peer);

  std::uint8_t head[2];
  if (auto ec = co_await readExactNow(client, asio::buffer(head))) {
    co_return Error("failed to get version byte: " + errText(ec), ec);
  }
  if (head[0] != socks5::kVersion) {
    co_return Error("unsupported socks version " + std::to_string(head[0]));
  }
  std::vector<std::uint8_t> methods(head[1]);
  if (auto ec = co_await readExactNow(client, asio::buffer(methods))) {
    co_return Error("failed to get methods: " + errText(ec), ec);
  }
  bool noAuth = std::find(methods.begin(), methods.end(), socks5::kMethodNoAuth) != methods.end();
  std::uint8_t choice[2] = {socks5::kVersion, noAuth ? socks5::kMethodNoAuth : socks5::kMethodNone};
  if (auto ec = co_await writeAllNow(client, asio::buffer(choice))) {
    co_return Error("failed to write method: " + errText(ec), ec);
  }
  if (!noAuth) co_return Error("no supported authentication mechanism");

  // Request: VER CMD RSV ATYP, then the address by its type.
  Bytes request(5);
  if (auto ec = co_await readExactNow(client, asio::buffer(request))) {
    co_return Error("failed to read request: " + errText(ec), ec);
  }
  if (request[0] != socks5::kVersion) co_return Error("unsupported command version " + std::to_string(request[0]));
  auto body = socks5::addressBodyLength(request[3], request[4]);
  if (!body) {
    auto reply = socks5::failureReply(socks5::kAddrTypeNotSupported);
    co_await writeAllNow(client, asio::buffer(reply));
    co_return Error("unrecognized address type");
  }
  // The fifth byte already read is the domain length or the address's first byte.
  std::size_t more = request[3] == socks5::kAtypDomain ? *body : *body - 1;
  request.resize(5 + more);
  if (auto ec = co_await readExactNow(client, asio::buffer(request.data() + 5, more))) {
    co_return Error("failed to read request: " + errText(ec), ec);
  }
  auto parsed = socks5::parseRequest(request);
  if (!parsed) co_return parsed.error();

  socks5::Address& dest = parsed->destination;
  if (dest.atyp == socks5::kAtypDomain) {
    auto addresses = co_await systemLookup(dest.name);
    if (!addresses) {
      auto reply = socks5::failureReply(socks5::kHostUnreachable);
      co_await writeAllNow(client, asio::buffer(reply));
      co_return Error("failed to resolve destination[" + printableHost(dest.name) + "], " +
                      addresses.error().message());
    }
    dest.ip = preferIPv4(*addresses);
  }

  switch (parsed->command) {
    case socks5::kCmdConnect: co_return co_await handleConnect(client, clientAddr, *parsed);
    case socks5::kCmdAssociate:
      if (!associate_) break;
      {
        AssociateRequest associateReq{&client, peer, dest};
        co_return co_await associate_(associateReq);
      }
    default: break;
  }
  auto reply = socks5::failureReply(socks5::kCommandNotSupported);
  co_await writeAllNow(client, asio::buffer(reply));
  co_return Error("unsupported command[" + std::to_string(parsed->command) + "]");
}

awaitable<Error> Socks5Server::handleConnect(tcp::socket& client, const std::string& clientAddr, socks5::Request& req) {
  const socks5::Address& dest = req.destination;
  std::string addr = dest.ip.empty() ? JoinHostPort(dest.name, dest.port) : JoinHostPort(dest.ip.toString(), dest.port);
  ConnectRequest connectReq{dest, clientAddr};
  auto dialed = co_await dialer_(addr, connectReq);
  if (!dialed) {
    auto reply = socks5::failureReply(replyFor(dialed.error()));
    co_await writeAllNow(client, asio::buffer(reply));
    co_return Error("connect to " + printableHost(addr) + " failed, " + dialed.error().message());
  }
  std::unique_ptr<Stream> target = std::move(*dialed);
  tcp::endpoint local = target->localEndpoint();
  auto reply = socks5::buildReply(socks5::kSucceeded, socks5::addressFromEndpoint(toIP(local.address()), local.port()));
  if (auto ec = co_await writeAllNow(client, asio::buffer(reply))) {
    target->close();
    co_return Error("failed to send reply: " + errText(ec), ec);
  }
  TcpStream clientStream(std::move(client));
  std::error_code ec = co_await relay(clientStream, *target);
  target->close();
  clientStream.close();
  if (ec && ec != asio::error::eof && ec != asio::error::operation_aborted && ec != asio::error::bad_descriptor) {
    co_return Error(errText(ec), ec);
  }
  co_return Error{};
}

}  // namespace vesk
