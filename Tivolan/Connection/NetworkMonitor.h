#pragma once

#include "Platform/NetworkPathMonitor.h"

#include <QObject>

#include <memory>

// The kind of network the machine is on.
class NetworkState {
  Q_GADGET

 public:
  // Ethernet and any other connected interface that is neither Wi-Fi nor cellular count as wifi.
  enum Value {
    wifi,          // on a network that is not cellular (Wi-Fi, Ethernet, anything else)
    cellular,      // on a cellular network
    disconnected,  // no usable network path
    // As QML names them: QML reads only enum keys that begin with a capital.
    Wifi = wifi,
    Cellular = cellular,
    Disconnected = disconnected,
  };
  Q_ENUM(Value)
};

// Publishes the current network type and the one before the last change, on the main thread.
class NetworkMonitor final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(NetworkMonitor)
  Q_PROPERTY(NetworkState::Value state READ state NOTIFY stateChanged)
  Q_PROPERTY(NetworkState::Value previousState READ previousState NOTIFY previousStateChanged)

 public:
  explicit NetworkMonitor(std::unique_ptr<NetworkPathMonitor> monitor, QObject* parent = nullptr);
  ~NetworkMonitor() override;

  NetworkState::Value state() const { return m_state; }
  NetworkState::Value previousState() const { return m_previousState; }

  static NetworkState::Value stateFor(const NetworkPath& path);
  // "wifi", "cellular" or "disconnected", for analytics.
  static QString analyticsName(NetworkState::Value state);

 signals:
  void stateChanged();
  void previousStateChanged();

 private:
  void apply(NetworkState::Value next);

  std::unique_ptr<NetworkPathMonitor> m_monitor;
  NetworkState::Value m_state = NetworkState::wifi;
  NetworkState::Value m_previousState = NetworkState::wifi;
};
