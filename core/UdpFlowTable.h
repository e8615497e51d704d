#pragma once
// What the two UDP tables (relayed routes and direct flows) share: the key of one client's flow to
// one destination, and the rate-limited line that says a table is full.

#include <cstddef>
#include <string>

#include "Async.h"
#include "Socks5Wire.h"

namespace vesk {

// "client->destination", the client normalised to plain IPv4 where it is mapped, the destination as
// the client sent it.
std::string udpFlowKey(const udp::endpoint& client, const socks5::Address& destination);

// At most one "<table> full (N), drop client → destination" line a second, however many datagrams
// a full table drops. Called with the owning table's lock held.
class TableFullLog {
 public:
  explicit TableFullLog(std::string table) : table_(std::move(table)) {}
  void note(std::size_t size, const udp::endpoint& client, const socks5::Address& destination);

 private:
  std::string table_;
  Clock::time_point last_{};
};

}  // namespace vesk
