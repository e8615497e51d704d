/*
 * Builds the styled label and renders it in one call, with a fixed colour created on first use.
 */
#include "Home/Views/HomeRules.h"

#include "Home/HomeTimerLabel.h"

QString HomeRules::timerLabel(bool memberActive, const QString& prefix, const QString& endDate) const {
  // AppColors.success
  static const QColor success = QColor::fromRgbF(0.0f, 0.831f, 0.573f);
  return HomeTimerLabel::toRichText(HomeTimerLabel::compose(memberActive, prefix, endDate, success));
}
