#pragma once

#include <QString>

#include <optional>

namespace AppleUserName {

// "First Last" from Apple's `user` JSON ({"name": {"firstName", "lastName"}}); none when neither
// part is there or the text is not such JSON.
std::optional<QString> displayName(const std::optional<QString>& rawUser);

}  // namespace AppleUserName
