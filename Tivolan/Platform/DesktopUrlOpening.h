#pragma once

#include <QUrl>

// Hands a URL to the desktop: the default browser for web pages, the mail program for mailto:, the
// program registered for a custom scheme. View models hold this interface so tests can see what
// would have been opened without starting anything.
class DesktopUrlOpening {
 public:
  virtual ~DesktopUrlOpening() = default;

  // Whether a program is registered for the URL's scheme (web and mail schemes always count).
  virtual bool canOpenURL(const QUrl& url) = 0;
  // False when the desktop reports that nothing took the URL.
  virtual bool openURL(const QUrl& url) = 0;
};
