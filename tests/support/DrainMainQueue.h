#pragma once

#include <QCoreApplication>

// Delivers everything queued for the main thread, and what that queues in turn (status mirrors,
// results that hop back to the main thread, awaited signals resuming), without waiting for anything.
inline void drainMainQueue() {
  for (int i = 0; i < 5; ++i) QCoreApplication::sendPostedEvents();
}
