#pragma once

#include "Nodes/ReferenceDate.h"

#include <QString>

#include <cstdint>
#include <optional>

// Geometry and behaviour rules of the node picker drawer, kept out of QML so they can be tested.
namespace NodeSheetRules {

constexpr double headerHeight = 77;         // 16 for the grip + 61 for the title row
constexpr double dismissDragDistance = 80;  // a drag that ends further down closes the drawer
constexpr double dragMinimumDistance = 10;
constexpr double wobbleTickSeconds = 1.6;
constexpr double fallbackScreenHeight = 874;

// The tallest the panel may be: the usable height (window, capped by the screen's visible
// height; the screen alone when the window has no height) minus 70, never below 0. Without a
// screen the reference is 874.
double panelMaxHeight(double windowHeight, std::optional<double> visibleScreenHeight);
// As tall as the content, never taller than the panel minus its header.
double scrollViewHeight(double panelMaxHeight, double contentHeight);
// Follows the measured content in whole points, ignoring changes below one point.
double nextContentHeight(double current, double reported);
bool dragDismisses(double verticalTranslation);
// floor(seconds since 2001-01-01 / 1.6).
std::int64_t wobbleTick(ReferenceDate now);

}  // namespace NodeSheetRules
