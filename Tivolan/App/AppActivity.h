#pragma once

#include <QObject>

// Tells when the application becomes the active one (its window gets the focus again).
class AppActivity : public QObject {
  Q_OBJECT

 public:
  // Follows the running application's state changes.
  static AppActivity* forApplication(QObject* parent);

  using QObject::QObject;
  Q_DISABLE_COPY_MOVE(AppActivity)

 signals:
  void becameActive();
};
