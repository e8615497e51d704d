#pragma once

#include <QString>

// Which corners of a rectangle are rounded.
enum class RectCorner : int { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8 };

// A rectangle with a chosen set of rounded corners (the drawer rounds only its top two).
struct RoundedCorner {
  double radius = 0;
  int corners = 0;  // union of RectCorner bits

  struct Radii {
    double topLeft, topRight, bottomRight, bottomLeft;
    bool operator==(const Radii&) const = default;
  };

  static constexpr int allCorners = 15;

  // `radius` on each chosen corner, 0 on the others; clamped to half the shorter side.
  Radii radii(double width, double height) const;
  // An SVG path of the shape filling (0, 0, width, height), for QML's PathSvg.
  QString svgPath(double width, double height) const;
};
