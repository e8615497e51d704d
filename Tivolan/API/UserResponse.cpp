/*
 * Converts the profile to and from JSON under the same keys. Only uid and status are required; the
 * other members are optional.
 */
#include "API/UserResponse.h"

#include "API/JsonFields.h"

using namespace JsonFields;

json UserResponse::toJson() const {
  json object = {{"uid", uid}, {"status", status}};
  putOptional(object, "nickname", nickname);
  putOptional(object, "did", did);
  putOptional(object, "cnl", cnl);
  putOptional(object, "ip", ip);
  putOptional(object, "ct", ct);
  putOptional(object, "ut", ut);
  return object;
}

UserResponse UserResponse::decode(const json& value) {
  const auto& object = requireObject(value, "UserResponse");
  UserResponse result;
  result.uid = requiredString(object, "uid");
  result.nickname = optionalString(object, "nickname");
  result.did = optionalString(object, "did");
  result.cnl = optionalString(object, "cnl");
  result.ip = optionalString(object, "ip");
  // Required although the struct defaults it to 0, so that a reply without it is not taken for an
  // account in good standing.
  result.status = requiredInt(object, "status");
  result.ct = optionalString(object, "ct");
  result.ut = optionalString(object, "ut");
  return result;
}
