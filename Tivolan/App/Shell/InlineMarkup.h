#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The inline markup of localized texts ([label](address), **strong**, *emphasis*, `code`, backslash
// escapes) as Qt styled text, line breaks kept and links coloured. Nothing for text that does not
// parse (an unclosed link or mark), so the caller shows it plain.
namespace InlineMarkup {

std::optional<QString> toStyledText(const QString& markup, const QColor& linkColor);

}  // namespace InlineMarkup
