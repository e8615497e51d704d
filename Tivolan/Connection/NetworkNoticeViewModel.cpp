#include "Connection/NetworkNoticeViewModel.h"

#include "Platform/Clock.h"
#include "Platform/NetworkPathMonitor.h"

#include <QPointer>

#include <chrono>

NetworkNoticeViewModel::NetworkNoticeViewModel(std::unique_ptr<NetworkPathMonitor> networkPath, Clock& clock,
                                               QObject* parent)
    : QObject(parent), m_clock(clock), m_networkMonitor(std::make_unique<NetworkMonitor>(std::move(networkPath))) {
  // Each state arrives one main-loop pass late, the current one first.
  QPointer<NetworkNoticeViewModel> self(this);
  const auto deliver = [self](NetworkState::Value state) {
    QMetaObject::invokeMethod(
        self.data(),
        [self, state] {
          if (self) self->handleNetworkState(state);
        },
        Qt::QueuedConnection);
  };
  deliver(m_networkMonitor->state());
  connect(m_networkMonitor.get(), &NetworkMonitor::stateChanged, this,
          [this, deliver] { deliver(m_networkMonitor->state()); });
}

NetworkNoticeViewModel::~NetworkNoticeViewModel() = default;

void NetworkNoticeViewModel::handleNetworkState(NetworkState::Value next) {
  const NetworkState::Value previous = m_networkMonitor->previousState();  // read now, not when queued
  if (next == NetworkState::disconnected) {
    showNetworkToast(qtTrId("network.lost"));
    emit networkLost();
  } else if (previous == NetworkState::wifi && next == NetworkState::cellular) {
    showNetworkToast(qtTrId("network.usingCellular"));
  } else if (previous == NetworkState::cellular && next == NetworkState::wifi) {
    showNetworkToast(qtTrId("network.usingWifi"));
  } else if (previous == NetworkState::disconnected) {
    showNetworkToast(qtTrId("network.restored"));
    emit networkRestored();
  }
}

void NetworkNoticeViewModel::showNetworkToast(const QString& text) {
  m_toastDismissWorkItem.reset();
  m_networkToast = ToastMessage::make(text, ToastType::networkWarning);
  emit networkToastChanged();
  QPointer<NetworkNoticeViewModel> self(this);
  m_toastDismissWorkItem = m_clock.schedule(std::chrono::seconds(toastSeconds), false, [self] {
    if (!self) return;
    self->m_networkToast.reset();
    emit self->networkToastChanged();
  });
}

QVariant NetworkNoticeViewModel::networkToastForView() const {
  return m_networkToast ? QVariant::fromValue(*m_networkToast) : QVariant();
}

void NetworkNoticeViewModel::setShowNoNetworkDialog(bool show) {
  if (show == m_showNoNetworkDialog) return;
  m_showNoNetworkDialog = show;
  emit showNoNetworkDialogChanged();
}
