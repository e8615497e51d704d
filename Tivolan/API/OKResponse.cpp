/*
 * Reads the one required boolean after checking that the value is an object.
 */
#include "API/OKResponse.h"

#include "API/JsonFields.h"

OKResponse OKResponse::decode(const nlohmann::json& value) {
  return {JsonFields::requiredBool(JsonFields::requireObject(value, "OKResponse"), "ok")};
}
