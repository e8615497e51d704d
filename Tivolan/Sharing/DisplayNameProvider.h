#pragma once

#include "API/AppLanguage.h"

#include <QString>

#include <array>
#include <optional>

// The name the usage report greets the user with: the nickname, else one of five made-up names.
namespace DisplayNameProvider {

extern const std::array<const char*, 5> fallbackPool;

// The trimmed nickname when it is not empty, else fallbackName(index, language).
QString resolve(const std::optional<QString>& nickname, int index, AppLanguage language);
// The pool entry at `index` (clamped to 0...4) in `language`; empty when it has no translation.
QString fallbackName(int index, AppLanguage language);

}  // namespace DisplayNameProvider
