#pragma once

// Whether the display server is still taking in a frame the app handed it. Qt's X11 backing store
// waits for the server before it paints over pixels the server may still be reading, so a frame
// drawn while the server is busy holds the GUI thread until the server is done; on a display drawn
// in software the server takes tens of milliseconds over a whole window's first frame. Knowing it
// is busy, the app can use that time for work of its own instead.
class DisplayBacklog {
 public:
  virtual ~DisplayBacklog() = default;
  // A frame was handed to the server: behind() says from now on whether the server is still on it.
  virtual void frameSent() = 0;
  // Never waits for the server.
  virtual bool behind() = 0;
};

// Display servers the app cannot ask without waiting, or that need no asking.
class NoDisplayBacklog final : public DisplayBacklog {
 public:
  void frameSent() override {}
  bool behind() override { return false; }
};
