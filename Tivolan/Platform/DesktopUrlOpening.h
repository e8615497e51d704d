#pragma once

#include <qcoro/qcorotask.h>
#include <QUrl>

// Hands a URL to the desktop: the default browser for web pages, the mail program for mailto:, the
// program registered for a custom scheme. View models hold this interface so tests can see what
// would have been opened without starting anything.
class DesktopUrlOpening {
 public:
  virtual ~DesktopUrlOpening() = default;

  // Whether a program is registered for the URL's scheme (web and mail schemes always count).
  virtual bool canOpenURL(const QUrl& url) = 0;
  // Ends once the desktop has answered: false when nothing took the URL (the desktop's opener could
  // not start, or ended with a failure). The GUI thread goes on meanwhile; a caller that only hands
  // the URL over may drop the task.
  virtual QCoro::Task<bool> openURL(QUrl url) = 0;
};
