/*
 * Works out the radius of each corner and draws the outline from them as an SVG path, clockwise
 * from the top edge.
 */
#include "Nodes/RoundedCorner.h"

#include <algorithm>

RoundedCorner::Radii RoundedCorner::radii(double width, double height) const {
  // The inner max keeps the upper bound from going negative, which std::clamp does not allow. A
  // radius of 20 in a 100 by 30 box becomes 15.
  const double r = std::clamp(radius, 0.0, std::max(0.0, std::min(width, height) / 2));
  const auto pick = [&](RectCorner corner) { return (corners & static_cast<int>(corner)) ? r : 0.0; };
  return {pick(RectCorner::topLeft), pick(RectCorner::topRight), pick(RectCorner::bottomRight),
          pick(RectCorner::bottomLeft)};
}

QString RoundedCorner::svgPath(double width, double height) const {
  const Radii r = radii(width, height);
  const auto n = [](double v) { return QString::number(v, 'f', 2); };
  const auto arc = [&](double rad, double x, double y) {
    // A square corner needs no arc, because the line before it already ends at the corner point.
    return rad > 0 ? QStringLiteral(" A%1,%1 0 0 1 %2,%3").arg(n(rad), n(x), n(y)) : QString();
  };
  QString path = QStringLiteral("M%1,0").arg(n(r.topLeft));
  path += QStringLiteral(" L%1,0").arg(n(width - r.topRight)) + arc(r.topRight, width, r.topRight);
  path += QStringLiteral(" L%1,%2").arg(n(width), n(height - r.bottomRight)) +
          arc(r.bottomRight, width - r.bottomRight, height);
  path += QStringLiteral(" L%1,%2").arg(n(r.bottomLeft), n(height)) + arc(r.bottomLeft, 0, height - r.bottomLeft);
  path += QStringLiteral(" L0,%1").arg(n(r.topLeft)) + arc(r.topLeft, r.topLeft, 0);
  return path + QStringLiteral(" Z");
}
