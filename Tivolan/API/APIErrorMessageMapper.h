#pragma once

#include "API/APIError.h"

#include <QString>

#include <map>
#include <optional>
#include <string>

// Localized messages for the service's error codes, looked up in the current app language's
// installed translation.
namespace APIErrorMessageMapper {

// The 21 service codes that have a message, each to "apiError." + the code. Built once.
const std::map<std::string, const char*>& codeKeyMap();

// None for a code outside the map (so for every locally made code) and for a key that the
// current language leaves untranslated or empty; callers then show their own generic text.
std::optional<QString> localized(const APIError& error);

}  // namespace APIErrorMessageMapper
