#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/X11DisplayBacklog.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>

X11DisplayBacklog::X11DisplayBacklog(xcb_connection_t* connection) : m_connection(connection) {}

X11DisplayBacklog::~X11DisplayBacklog() { forget(); }

void X11DisplayBacklog::frameSent() {
  // Only the latest frame counts; the server answers an earlier question before this one anyway.
  forget();
  // The cheapest request that has a reply.
  m_pending = xcb_get_input_focus(m_connection).sequence;
  xcb_flush(m_connection);
}

bool X11DisplayBacklog::behind() {
  collect();
  return m_pending.has_value();
}

void X11DisplayBacklog::collect() {
  if (!m_pending) return;
  void* reply = nullptr;
  xcb_generic_error_t* error = nullptr;
  if (xcb_poll_for_reply(m_connection, *m_pending, &reply, &error) == 0) return;
  std::free(reply);
  std::free(error);
  m_pending.reset();
}

// An answer nobody reads would otherwise stay in the connection's queue for good.
void X11DisplayBacklog::forget() {
  if (m_pending) xcb_discard_reply(m_connection, *m_pending);
  m_pending.reset();
}

#endif  // Q_OS_LINUX
