#pragma once

// Whether some process listens on a local TCP port, on any local address. Nothing reserves the
// port between this check and the caller's own listen.
class PortListenerCheck {
 public:
  virtual ~PortListenerCheck() = default;
  virtual bool isPortInUse(int port) = 0;
};
