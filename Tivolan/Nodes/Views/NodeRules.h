#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The node rules as the picker's QML reads them. Servers and groups arrive in their JSON form
// (NodeVariant); everything here is a pure function of its arguments.
class NodeRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int toastSuccess READ toastSuccess CONSTANT)
  Q_PROPERTY(int topLeft READ topLeft CONSTANT)
  Q_PROPERTY(int topRight READ topRight CONSTANT)
  Q_PROPERTY(int bottomLeft READ bottomLeft CONSTANT)
  Q_PROPERTY(int bottomRight READ bottomRight CONSTANT)

 public:
  explicit NodeRules(QObject* parent = nullptr) : QObject(parent) {}

  // Each group's servers in display order, then the groups in display order.
  Q_INVOKABLE QVariantList orderedGroups(const QVariantList& groups) const;
  // The id of the recommended group, or "" when there is none.
  Q_INVOKABLE QString recommendedGroupId(const QVariantList& groups) const;

  // One route row: localKind/localMs, serverKind/serverMs ("value", "pending", "blank"),
  // localTone/serverTone/tone ("good", "mid", "bad", "none"), isUnavailable, bars, cityCode.
  Q_INVOKABLE QVariantMap routeRow(const QVariantMap& server) const;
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
  // "connect", "nothing" or "switchedToast" for a status given as its case name or position.
  Q_INVOKABLE QString followUpAfterSelect(const QVariant& status) const;

  Q_INVOKABLE QString roundedCornerPath(double width, double height, double radius, int corners) const;

  int toastSuccess() const;
  int topLeft() const { return 1; }
  int topRight() const { return 2; }
  int bottomLeft() const { return 4; }
  int bottomRight() const { return 8; }
};
