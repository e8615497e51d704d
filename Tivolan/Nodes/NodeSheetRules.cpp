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
  return std::min(std::max(panelMaxHeight - headerHeight, 0.0), std::max(contentHeight, 0.0));
}

double nextContentHeight(double current, double reported) {
  if (std::abs(reported - current) < 1) return current;
  return std::round(reported);  // halves away from zero
}

bool dragDismisses(double verticalTranslation) { return verticalTranslation > dismissDragDistance; }

std::int64_t wobbleTick(ReferenceDate now) {
  return static_cast<std::int64_t>(std::floor(now.secondsSinceReference / wobbleTickSeconds));
}

SelectionFollowUp followUpAfterSelect(int statusOrdinal) {
  switch (statusOrdinal) {
    case 0:  // disconnected
    case 4:  // connectionFailed
    case 5:  // connectionTimeout
      return SelectionFollowUp::connect;
    case 2:  // connected: the running connection stays as it is
      return SelectionFollowUp::switchedToast;
    default:  // connecting, disconnecting
      return SelectionFollowUp::nothing;
  }
}

SelectionFollowUp followUpAfterSelect(const QString& status) {
  static const QStringList cases = {"disconnected",  "connecting",       "connected",
                                    "disconnecting", "connectionFailed", "connectionTimeout"};
  const auto index = cases.indexOf(status);
  return index < 0 ? SelectionFollowUp::nothing : followUpAfterSelect(static_cast<int>(index));
}

}  // namespace NodeSheetRules
