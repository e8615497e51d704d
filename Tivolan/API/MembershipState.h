#pragma once

#include <QObject>
#include <QString>

// The membership as the service last reported it.
struct MembershipState {
  Q_GADGET
  Q_PROPERTY(Kind kind MEMBER kind CONSTANT)
  Q_PROPERTY(QString planName MEMBER planName CONSTANT)

 public:
  enum class Kind {
    // Nothing reported since start-up or the last logout: the home screen shows neither the
    // membership banner nor the connect button yet. Ticks and expiry treat it as noMembership.
    notReported,
    // The service reports an active paid membership named planName.
    memberActive,
    // No active membership: reported so, or the membership ended while the app ran.
    noMembership,
    // The same states as QML names them: QML reads only enum keys that begin with a capital.
    NotReported = notReported,
    MemberActive = memberActive,
    NoMembership = noMembership,
  };
  Q_ENUM(Kind)

  Kind kind = Kind::notReported;
  QString planName;  // only for memberActive

  static MembershipState memberActive(const QString& planName) { return {Kind::memberActive, planName}; }
  static MembershipState noMembership() { return {Kind::noMembership, {}}; }
  static MembershipState notReported() { return {Kind::notReported, {}}; }

  bool isMemberActive() const { return kind == Kind::memberActive; }
  bool operator==(const MembershipState&) const = default;
};
