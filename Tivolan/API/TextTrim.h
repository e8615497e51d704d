#pragma once

#include <QString>
#include <QUrl>

namespace TextTrim {

// Without the spaces and tabs at both ends; line breaks and other white space stay.
QString spacesAndTabs(const QString& text);

// Longest outside text (from a URL, a reply, a peer) that one log line carries.
inline constexpr qsizetype logCharacters = 200;

// Outside text made safe for one log line: cut after `maxCharacters` user-perceived characters
// ("…(len N)" then gives the whole length), and every control, format or separator character
// written as an escape (\n, \r, \t, \xHH, \uHHHH), so it can neither start a forged line nor turn
// the line's direction.
QString forLog(const QString& text, qsizetype maxCharacters = logCharacters);
// Where a URL points (scheme://host/path), made safe as above; never its query, which may carry codes.
QString urlForLog(const QUrl& url);

}  // namespace TextTrim
