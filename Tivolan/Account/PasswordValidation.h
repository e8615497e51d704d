#pragma once

#include <QString>

namespace PasswordValidation {

// 6 to 20 printable ASCII characters without the space; the whole text must match, so a final
// line break fails.
bool isValidNewPassword(const QString& password);
// Spaces, tabs and the other space separators cut from both ends; line breaks stay.
QString trimmedSpaces(const QString& text);

}  // namespace PasswordValidation
