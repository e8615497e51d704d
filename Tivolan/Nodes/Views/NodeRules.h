#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

// The node rules as the picker's QML reads them; everything here is a pure function of its
// arguments. The lists themselves come ordered from ServerGroupListModel.
class NodeRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int topLeft READ topLeft CONSTANT)
  Q_PROPERTY(int topRight READ topRight CONSTANT)
  Q_PROPERTY(int bottomLeft READ bottomLeft CONSTANT)
  Q_PROPERTY(int bottomRight READ bottomRight CONSTANT)

 public:
  explicit NodeRules(QObject* parent = nullptr) : QObject(parent) {}

  // The text of a latency slot: "<n> ms", "--" or "".
  Q_INVOKABLE QString slotText(const QString& kind, double ms, int divisor, double seed, double wobbleTick,
                               bool wobbleEnabled) const;
  Q_INVOKABLE double slotSeed(int rowSalt, int slot) const;

  Q_INVOKABLE QString groupName(const QVariantMap& group, const QString& localeIdentifier) const;
  // "qrc:/flags/flag_jp.svg", or "" when there is no drawing for the code.
  Q_INVOKABLE QString flagSource(const QString& code) const;

  Q_INVOKABLE double panelMaxHeight(double windowHeight, double visibleScreenHeight) const;
  Q_INVOKABLE double scrollViewHeight(double panelMaxHeight, double contentHeight) const;
  Q_INVOKABLE double nextContentHeight(double current, double reported) const;
  Q_INVOKABLE bool dragDismisses(double verticalTranslation) const;
  Q_INVOKABLE double wobbleTick(double msSinceEpoch) const;

  Q_INVOKABLE QString roundedCornerPath(double width, double height, double radius, int corners) const;

  int topLeft() const { return 1; }
  int topRight() const { return 2; }
  int bottomLeft() const { return 4; }
  int bottomRight() const { return 8; }
};
