#pragma once

#include "API/KeychainManaging.h"

#include <qcoro/qcorotask.h>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A stored session text as the account's view models ask for it: nothing when the item is missing
// or cannot be read.
using KeychainTextProvider = std::function<QCoro::Task<std::optional<QString>>()>;

// Reads `key` from `keychain` at each call.
KeychainTextProvider keychainTextProvider(std::shared_ptr<KeychainManaging> keychain, KeychainManaging::Key key);
// The text of `key`, nothing on any keychain error.
QCoro::Task<std::optional<QString>> readKeychainText(std::shared_ptr<KeychainManaging> keychain,
                                                     KeychainManaging::Key key);
