#pragma once

#include <QFont>

// The poster's figure font: the bundled Roboto faces, else the system font at a heavy weight.
namespace PosterFont {

enum class Weight { extraBold, black };

// Registers the bundled faces with the application once; later calls do nothing after a success.
// Logs each missing or unreadable file.
void registerFonts();
bool registrationSucceeded();
// `pixelSize` in design points.
QFont number(int pixelSize, Weight weight);

}  // namespace PosterFont
