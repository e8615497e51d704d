/*
 * Converts the membership state to and from JSON.
 */
#include "API/BenefitResponse.h"

#include "API/JsonFields.h"

using namespace JsonFields;

json BenefitResponse::toJson() const {
  json object = {{"vip", vip}};
  putOptional(object, "vip_ends_at", vipEndsAt);
  putOptional(object, "expires_at", expiresAt);
  return object;
}

BenefitResponse BenefitResponse::decode(const json& value) {
  const auto& object = requireObject(value, "BenefitResponse");
  // The braces fill the fields in declaration order; swapping the two dates would still compile.
  return {requiredBool(object, "vip"), optionalString(object, "vip_ends_at"), optionalString(object, "expires_at")};
}
