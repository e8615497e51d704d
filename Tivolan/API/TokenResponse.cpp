/*
 * Converts sign-in replies to and from JSON under the same keys. The user, token and session
 * members are required, while newreg, haspwd and the nested kicked device are optional.
 */
#include "API/TokenResponse.h"

#include "API/JsonFields.h"

using namespace JsonFields;

json KickedDevice::toJson() const { return {{"name", name}, {"platform", platform}}; }

KickedDevice KickedDevice::decode(const json& value) {
  const auto& object = requireObject(value, "KickedDevice");
  return {requiredString(object, "name"), requiredString(object, "platform")};
}

json TokenResponse::toJson() const {
  json object = {{"uid", uid}, {"token", token}, {"session_id", sessionID}, {"session_key", sessionKey}};
  putOptional(object, "newreg", newreg);
  putOptional(object, "haspwd", haspwd);
  // Without a kicked device the key is left out altogether rather than written as null.
  if (kicked) object["kicked"] = kicked->toJson();
  return object;
}

TokenResponse TokenResponse::decode(const json& value) {
  const auto& object = requireObject(value, "TokenResponse");
  TokenResponse result;
  result.uid = requiredString(object, "uid");
  result.token = requiredString(object, "token");
  result.sessionID = requiredUInt32(object, "session_id");
  result.sessionKey = requiredString(object, "session_key");
  result.newreg = optionalBool(object, "newreg");
  result.haspwd = optionalBool(object, "haspwd");
  // When present, the nested object goes through KickedDevice's own decoding, so its name and
  // platform are required too.
  if (const json* kicked = optionalMember(object, "kicked")) result.kicked = KickedDevice::decode(*kicked);
  return result;
}
