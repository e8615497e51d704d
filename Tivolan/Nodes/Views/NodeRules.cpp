/*
 * Turns the plain values QML passes into the types the node rules take, calls them, and turns the
 * answers back into values QML can hold. Seeds and ticks travel as doubles: slotSeed and
 * wobbleTick widen their integer results, and slotText casts both back to 64-bit integers before
 * use.
 */
#include "Nodes/Views/NodeRules.h"

#include "Nodes/EndpointRegionCatalog.h"
#include "Nodes/FlagAsset.h"
#include "Nodes/LatencyWobble.h"
#include "Nodes/NodeSheetRules.h"
#include "Nodes/NodeText.h"
#include "Nodes/RoundedCorner.h"
#include "Nodes/RouteRowPresentation.h"

using Slot = RouteRowDisplay::Slot;

QString NodeRules::slotText(const QString& kind, double ms, int divisor, double seed, double wobbleTick,
                            bool wobbleEnabled) const {
  if (kind == QLatin1String("blank")) return {};
  if (kind != QLatin1String("value")) return QStringLiteral("--");
  // The casts drop the fraction, so 41.9 ms goes in as 41.
  const auto number = RouteRowPresentation::slotNumber(Slot::value(static_cast<std::int64_t>(ms)), divisor,
                                                       static_cast<std::int64_t>(seed),
                                                       static_cast<std::int64_t>(wobbleTick), wobbleEnabled);
  // A slot of kind "value" for which no number comes back reads as 1 ms, not as "--".
  return NodeText::milliseconds(number.value_or(1));
}

double NodeRules::slotSeed(int rowSalt, int slot) const {
  // Slot 1 takes the local seed; every other number, 0 included, takes the server seed.
  return static_cast<double>(slot == 1 ? RouteRowPresentation::localSeed(rowSalt)
                                       : RouteRowPresentation::serverSeed(rowSalt));
}

QString NodeRules::groupName(const QVariantMap& group, const QString& localeIdentifier) const {
  const QString groupId = group.value(QStringLiteral("groupId")).toString();
  // A group without an id has no region to look up, so its own name is shown whatever the locale.
  if (groupId.isEmpty()) return group.value(QStringLiteral("name")).toString();
  return EndpointRegionCatalog::regionName(groupId, localeIdentifier);
}

QString NodeRules::flagSource(const QString& code) const {
  // Only a null string counts as no code; an empty one that is not null is still looked up.
  const auto name = FlagAsset::assetName(code.isNull() ? std::nullopt : std::optional<QString>(code));
  return name ? FlagAsset::imageUrl(*name).toString() : QString();
}

double NodeRules::panelMaxHeight(double windowHeight, double visibleScreenHeight) const {
  // A screen height of 0 or less means it is not known, and the rule then gets no screen limit.
  return NodeSheetRules::panelMaxHeight(
      windowHeight, visibleScreenHeight > 0 ? std::optional<double>(visibleScreenHeight) : std::nullopt);
}

double NodeRules::scrollViewHeight(double panelMaxHeight, double contentHeight) const {
  return NodeSheetRules::scrollViewHeight(panelMaxHeight, contentHeight);
}

double NodeRules::nextContentHeight(double current, double reported) const {
  return NodeSheetRules::nextContentHeight(current, reported);
}

bool NodeRules::dragDismisses(double verticalTranslation) const {
  return NodeSheetRules::dragDismisses(verticalTranslation);
}

double NodeRules::wobbleTick(double msSinceEpoch) const {
  // Milliseconds become seconds before the offset, itself in seconds, is taken off: 1500 gives
  // 1.5.
  return static_cast<double>(NodeSheetRules::wobbleTick({msSinceEpoch / 1000.0 - ReferenceDate::unixOffsetSeconds}));
}

QString NodeRules::roundedCornerPath(double width, double height, double radius, int corners) const {
  return RoundedCorner{radius, corners}.svgPath(width, height);
}
