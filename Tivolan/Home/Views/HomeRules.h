#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// What the home views compute beyond bindings: the membership pill's styled label.
class HomeRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit HomeRules(QObject* parent = nullptr) : QObject(parent) {}

  // The pill's label as rich text: the prefix, then for a member the end date with its digits in
  // the success colour and spacing between digit groups and separators.
  Q_INVOKABLE QString timerLabel(bool memberActive, const QString& prefix, const QString& endDate) const;
};
