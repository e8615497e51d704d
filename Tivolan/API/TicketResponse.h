#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

// A one-time ticket that opens a web page of the service for the signed-in user.
struct TicketResponse {
  std::string ticket;
  std::int64_t expiresIn = 0;
  std::string redirectURL;

  nlohmann::json toJson() const;
  static TicketResponse decode(const nlohmann::json& value);
  friend bool operator==(const TicketResponse&, const TicketResponse&) = default;
};
