#pragma once

#include "Platform/NetworkPathMonitor.h"

#include <QMetaObject>

// Qt's network information plug-in for the platform; used where the OS has no reading of its own
// here (on Linux its GLib back end would bring GIO into the process). Without any back end it
// reports nothing, so the reader keeps its initial state.
class QtNetworkPathMonitor final : public NetworkPathMonitor {
 public:
  ~QtNetworkPathMonitor() override;
  void start(Handler handler) override;
  void cancel() override;

 private:
  void report();

  Handler m_handler;
  QMetaObject::Connection m_reachability;
  QMetaObject::Connection m_medium;
};
