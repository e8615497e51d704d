#pragma once

#include "API/ToastMessage.h"
#include "Connection/NetworkMonitor.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class NetworkPathMonitor;

// The network as the window tells of it: a short notice when the machine loses its network, gets
// it back or moves between Wi-Fi and cellular (and the notices others post there, such as "no node
// to connect to"), the no-network dialog's flag, and the monitor whose state the home screen reads.
// One per process; main thread only.
class NetworkNoticeViewModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(NetworkNoticeViewModel)

  Q_PROPERTY(QVariant networkToast READ networkToastForView NOTIFY networkToastChanged)
  Q_PROPERTY(NetworkMonitor* networkMonitor READ networkMonitor CONSTANT)
  Q_PROPERTY(
      bool showNoNetworkDialog READ showNoNetworkDialog WRITE setShowNoNetworkDialog NOTIFY showNoNetworkDialogChanged)

 public:
  static constexpr int toastSeconds = 3;

  NetworkNoticeViewModel(std::unique_ptr<NetworkPathMonitor> networkPath, Clock& clock, QObject* parent = nullptr);
  ~NetworkNoticeViewModel() override;

  // Shows `text` as the network notice for 3 s; a newer notice replaces it and has 3 s of its own.
  void showNetworkToast(const QString& text);

  const std::optional<ToastMessage>& networkToast() const { return m_networkToast; }
  QVariant networkToastForView() const;
  NetworkMonitor* networkMonitor() const { return m_networkMonitor.get(); }
  bool showNoNetworkDialog() const { return m_showNoNetworkDialog; }
  void setShowNoNetworkDialog(bool show);

 signals:
  void networkToastChanged();
  void showNoNetworkDialogChanged();
  // After the notice of each: the network went away, and it came back.
  void networkLost();
  void networkRestored();

 private:
  // `next` and `previous` as the monitor had them when it changed.
  void handleNetworkState(NetworkState::Value next, NetworkState::Value previous);

  Clock& m_clock;
  std::unique_ptr<NetworkMonitor> m_networkMonitor;
  std::optional<ToastMessage> m_networkToast;
  std::unique_ptr<ClockTimer> m_toastDismissWorkItem;
  bool m_showNoNetworkDialog = false;
};
