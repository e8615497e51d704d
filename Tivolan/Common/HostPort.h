#pragma once

#include <QString>

#include <cstdint>

// A node's address as "host:port", an IPv6 host in square brackets: the key of the latency cache
// and of measurement results, and the core's server argument. A host that already carries its
// brackets keeps the one pair.
QString hostPort(const QString& host, std::int64_t port);

// The host without one enclosing pair of square brackets ("[::1]" -> "::1"); "[]" and anything
// not enclosed stay as they are.
QString withoutBrackets(const QString& host);

// True for a plain IPv4 or IPv6 address, an IPv6 one possibly in brackets. Stricter than
// QHostAddress on purpose: the core dials only what inet_pton reads, so short or hex IPv4 forms,
// zone ids and surrounding spaces are no addresses here.
bool isIPLiteral(const QString& host);
