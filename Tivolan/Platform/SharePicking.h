#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

// The desktop's way of handing a file to another program of the user's choice: the share picker
// of the platform. It is given a file on disk; the caller owns the file and removes it later (a
// picker does not say when the chosen program is done with it).
class SharePicking {
 public:
  virtual ~SharePicking() = default;
  // False when nothing could be shown.
  virtual QCoro::Task<bool> present(QString filePath) = 0;
};
