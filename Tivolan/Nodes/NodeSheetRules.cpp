/*
 * Stateless arithmetic for the drawer's size, its closing drag and the wobble tick, using only the
 * arguments and the header's constants.
 */
#include "Nodes/NodeSheetRules.h"

#include "Nodes/LatencyMath.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace NodeSheetRules {

double panelMaxHeight(double windowHeight, std::optional<double> visibleScreenHeight) {
  const double reference = visibleScreenHeight.value_or(fallbackScreenHeight);
  const double usable = windowHeight > 0 ? std::min(windowHeight, reference) : reference;  // NaN fails `> 0`
  return std::max(0.0, usable - 70);
}

double scrollViewHeight(double panelMaxHeight, double contentHeight) {
  // A panel of 600 leaves 523 for the list; negative heights count as 0.
  return std::min(std::max(panelMaxHeight - headerHeight, 0.0), std::max(contentHeight, 0.0));
}

double nextContentHeight(double current, double reported) {
  // From 300, a report of 300.6 changes nothing, while 301.5 gives 302.
  if (std::abs(reported - current) < 1) return current;
  return std::round(reported);  // halves away from zero
}

bool dragDismisses(double verticalTranslation) { return verticalTranslation > dismissDragDistance; }

std::int64_t wobbleTick(ReferenceDate now) {
  return static_cast<std::int64_t>(std::floor(now.secondsSinceReference / wobbleTickSeconds));
}

}  // namespace NodeSheetRules
