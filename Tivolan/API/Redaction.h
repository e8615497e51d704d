#pragma once

#include <QString>

// Harmless placeholders for sensitive texts before they reach the log.
namespace Redaction {

// "(空)" for the empty text, else "…(len N)" with N user-perceived characters; never the content.
QString opaque(const QString& text);
// The first three characters of the local part, "***", then everything from the first "@" on.
QString email(const QString& text);

}  // namespace Redaction
