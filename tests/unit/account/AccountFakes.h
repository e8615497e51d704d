#pragma once

// The account area's collaborators: the shared doubles, and a token provider.
#include "API/KeychainTextProvider.h"

#include "support/FakeAuthService.h"
#include "support/FakeUserService.h"
#include "support/InMemoryKeychain.h"
#include "support/RecordingAnalytics.h"
#include "support/ReplyGate.h"

#include <optional>

// A token provider that answers at once with whatever `token` holds when it is asked.
inline KeychainTextProvider fixedToken(const std::optional<QString>& token) {
  return [&token]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(token); };
}
