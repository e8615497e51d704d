#pragma once

#include <QString>
#include <QStringList>

// Texts measured in user-perceived characters (an emoji of several code points counts once).
namespace Graphemes {

qsizetype count(const QString& text);
// The first `n` user-perceived characters.
QString left(const QString& text, qsizetype n);
// Every user-perceived character, in order.
QStringList split(const QString& text);

}  // namespace Graphemes
