/*
 * Writes start-up marks at info level; the category's warning default drops them until a logging
 * rule enables it.
 */
#include "App/StartupTiming.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcTiming, "tivolan.app.startup.timing", QtWarningMsg)

}  // namespace

void StartupTiming::mark(const char* step) {
  if (!lcTiming().isInfoEnabled()) return;
  qCInfo(lcTiming).noquote() << step << "at" << QDateTime::currentMSecsSinceEpoch();
}
