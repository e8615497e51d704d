#pragma once

#include <QString>

namespace TextTrim {

// Without the spaces and tabs at both ends; line breaks and other white space stay.
QString spacesAndTabs(const QString& text);

}  // namespace TextTrim
