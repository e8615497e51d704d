/*
 * Builds the text key of a UDP flow and limits how often a full table is logged.
 */
#include "UdpFlowTable.h"

#include "ErrorText.h"
#include "HostPort.h"
#include "Log.h"
#include "UdpEndpoint.h"

namespace vesk {

std::string udpFlowKey(const udp::endpoint& client, const socks5::Address& destination) {
  return endpointText(client) + "->" + destination.toString();
}

void TableFullLog::note(std::size_t size, const udp::endpoint& client, const socks5::Address& destination) {
  const auto now = Clock::now();
  if (now - last_ < std::chrono::seconds(1)) return;
  coreLog().print(table_ + " full (" + std::to_string(size) + "), drop " + endpointText(client) + " " + kArrow + " " +
                  printableHost(destination.toString()));
  // Only a printed line moves last_; suppressed calls do not extend the quiet second.
  last_ = now;
}

}  // namespace vesk
