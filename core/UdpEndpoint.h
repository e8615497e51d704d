#pragma once
// UDP endpoints as the relay compares and prints them. Association sockets are dual-stack, so
// IPv4 peers arrive as ::ffff:a.b.c.d; they are normalised to plain IPv4 for keys, checks and
// log lines, and mapped back when sending.

#include <string>

#include "Async.h"
#include "protocol/IPAddress.h"

namespace vesk {

udp::endpoint normalizeEndpoint(const udp::endpoint& ep);
// The endpoint in the form a socket of this protocol family can send to.
udp::endpoint endpointForSocket(const udp::endpoint& ep, const udp& family);
std::string endpointText(const udp::endpoint& ep);
protocol::IPAddress ipOf(const asio::ip::address& address);
asio::ip::address addressOf(const protocol::IPAddress& ip);
bool sameHost(const asio::ip::address& a, const asio::ip::address& b);  // any two loopback addresses match

// Sends one datagram from a socket made by openAnyUdp. Tries the dual-stack form first and the
// plain IPv4 form only if the socket turns out to be IPv4, so the hot path needs no
// getsockname per datagram.
void sendDatagram(udp::socket& socket, const udp::endpoint& to, asio::const_buffer data, std::error_code& ec);

// Opens a UDP socket on all interfaces with a system-chosen port: dual-stack where IPv6 exists.
std::error_code openAnyUdp(udp::socket& socket);

}  // namespace vesk
