#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Bytes from outside (a tool's output, a reply, a keychain item) as text only when every byte is
// well-formed UTF-8: no replacement characters standing in for what was not.
std::optional<QString> strictUtf8(const QByteArray& bytes);
