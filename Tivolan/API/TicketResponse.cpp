/*
 * Converts the ticket between struct and JSON under the same three keys both ways; decoding
 * requires all of them.
 */
#include "API/TicketResponse.h"

#include "API/JsonFields.h"

using namespace JsonFields;

json TicketResponse::toJson() const {
  return {{"ticket", ticket}, {"expires_in", expiresIn}, {"redirect_url", redirectURL}};
}

TicketResponse TicketResponse::decode(const json& value) {
  const auto& object = requireObject(value, "TicketResponse");
  return {requiredString(object, "ticket"), requiredInt(object, "expires_in"), requiredString(object, "redirect_url")};
}
