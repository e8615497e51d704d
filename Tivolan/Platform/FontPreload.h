#pragma once

#include <QFuture>

// Reads the system's font configuration on a pool thread while the application object and
// its display connection are made (10–15 ms on a desktop with many fonts); the first text laid out
// then finds it read. Where Qt takes its fonts from elsewhere than fontconfig, it does nothing.
class FontPreload {
 public:
  FontPreload();
  // Waits for the reading.
  ~FontPreload();
  FontPreload(const FontPreload&) = delete;
  FontPreload& operator=(const FontPreload&) = delete;

  // Returns once the configuration is read. Call before the first font is asked for (a lookup
  // that came first would read it a second time itself) and before anything writes the
  // environment: fontconfig reads it without a lock.
  void wait();

 private:
  QFuture<void> m_reading;
};
