/*
 * Reads the reply to making an invite code; both the flag and the code are required.
 */
#include "API/InviteCodeResponse.h"

#include "API/JsonFields.h"

InviteCodeResponse InviteCodeResponse::decode(const nlohmann::json& value) {
  const auto& object = JsonFields::requireObject(value, "InviteCodeResponse");
  return {JsonFields::requiredBool(object, "ok"), JsonFields::requiredString(object, "code")};
}
