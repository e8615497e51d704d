#pragma once

#include <QString>

#include <cstdint>

// A node's address as "host:port", an IPv6 host in square brackets: the key of the latency cache
// and of measurement results, and the core's server argument. A host that already carries its
// brackets keeps the one pair.
QString hostPort(const QString& host, std::int64_t port);
