/*
 * Passes on only the application's change to the active state, through an object that the given
 * parent owns and deletes.
 */
#include "App/AppActivity.h"

#include <QGuiApplication>

AppActivity* AppActivity::forApplication(QObject* parent) {
  auto* activity = new AppActivity(parent);
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, activity,
                   [activity](Qt::ApplicationState state) {
                     if (state == Qt::ApplicationActive) emit activity->becameActive();
                   });
  return activity;
}
