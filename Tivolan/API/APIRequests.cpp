/*
 * Turns the request structs into JSON objects of the kind APIClient::request takes as a body.
 * Strings go in unchecked, so text that is not valid UTF-8 fails only when the object is dumped.
 */
#include "API/APIRequests.h"

#include "API/JsonFields.h"

using nlohmann::json;

json LoginRequest::toJson() const {
  return {{"email", email}, {"pwd", pwd}, {"cnl", cnl}, {"device", device.toJson()}};
}

json SendLoginCodeRequest::toJson() const { return {{"email", email}, {"lang", lang}, {"cnl", cnl}}; }

json CodeLoginRequest::toJson() const {
  return {{"email", email}, {"code", code}, {"cnl", cnl}, {"device", device.toJson()}};
}

json ResetPasswordRequest::toJson() const { return {{"email", email}, {"lang", lang}, {"cnl", cnl}}; }

json ConfirmResetRequest::toJson() const { return {{"email", email}, {"code", code}, {"pwd", pwd}}; }

json GoogleLoginRequest::toJson() const {
  return {{"id_token", id_token}, {"nonce", nonce}, {"cnl", cnl}, {"device", device.toJson()}};
}

json AppleLoginRequest::toJson() const {
  json object = {{"identity_token", identity_token}, {"nonce", nonce}, {"cnl", cnl}, {"device", device.toJson()}};
  // Added afterwards because a pair in the initializer list would write its key whether or not
  // there is a value.
  JsonFields::putOptional(object, "user", user);
  return object;
}

json ChangePasswordRequest::toJson() const {
  json object = {{"new_pwd", new_}};
  JsonFields::putOptional(object, "old_pwd", old);
  return object;
}

// Both pairs of braces matter: with one, the library would build a two-element array instead of an
// object.
json InviteBindRequest::toJson() const { return {{"invite_code", invite_code}}; }
