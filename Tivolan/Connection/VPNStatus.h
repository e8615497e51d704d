#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <optional>

// The connection state; its raw value is also the status text shown to the user.
class VPNStatus {
  Q_GADGET

 public:
  enum Value {
    disconnected,       // no core runs and the system proxy is the user's own
    connecting,         // the core is being started or its egress verified; the time-out runs
    connected,          // verified; clock and speed sampling run
    disconnecting,      // the core is being stopped and the proxy restored
    connectionFailed,   // the last attempt failed (first and second failure in a row)
    connectionTimeout,  // the third and later failure in a row
    // The same states as QML names them: QML reads only enum keys that begin with a capital.
    Disconnected = disconnected,
    Connecting = connecting,
    Connected = connected,
    Disconnecting = disconnecting,
    ConnectionFailed = connectionFailed,
    ConnectionTimeout = connectionTimeout,
  };
  Q_ENUM(Value)

  constexpr VPNStatus(Value value) : m_value(value) {}  // NOLINT: implicit like an enum case

  static const std::array<VPNStatus, 6> allCases;
  static std::optional<VPNStatus> fromRawValue(const QString& rawValue);

  Value value() const { return m_value; }
  // A connection is being set up, is up or is being taken down.
  constexpr bool isActive() const { return m_value == connecting || m_value == connected || m_value == disconnecting; }
  QString rawValue() const;
  constexpr bool operator==(const VPNStatus&) const = default;

 private:
  Value m_value;
};

size_t qHash(VPNStatus status, size_t seed = 0) noexcept;
