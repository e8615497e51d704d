#pragma once

#include "Platform/DisplayBacklog.h"

#include <optional>

struct xcb_connection_t;

// The X server answers requests in order: after a frame the app asks it something that needs an
// answer, and the server has taken the frame in once that answer is there. Reading it never blocks.
// The connection is the one the frames go over (the app's own), and outlives this.
class X11DisplayBacklog final : public DisplayBacklog {
 public:
  explicit X11DisplayBacklog(xcb_connection_t* connection);
  ~X11DisplayBacklog() override;
  X11DisplayBacklog(const X11DisplayBacklog&) = delete;
  X11DisplayBacklog& operator=(const X11DisplayBacklog&) = delete;

  void frameSent() override;
  bool behind() override;

 private:
  void collect();
  void forget();

  xcb_connection_t* m_connection;
  std::optional<unsigned int> m_pending;  // the sequence number of the request not yet answered
};
