/*
 * Turns network changes into short-lived notices and signals. The constructor passes the monitor's
 * current state, then each stateChanged, through a queued call to handleNetworkState(), which
 * picks a text by comparing the new state with the one before. showNetworkToast() keeps a single
 * notice and has the injected clock clear it again.
 */
#include "Connection/NetworkNoticeViewModel.h"

#include "Platform/Clock.h"
#include "Platform/NetworkPathMonitor.h"

#include <QPointer>

#include <chrono>

NetworkNoticeViewModel::NetworkNoticeViewModel(std::unique_ptr<NetworkPathMonitor> networkPath, Clock& clock,
                                               QObject* parent)
    : QObject(parent), m_clock(clock), m_networkMonitor(std::make_unique<NetworkMonitor>(std::move(networkPath))) {
  // Each change arrives one main-loop pass late, the current state first. The state and the one
  // before it are read at the change: by the time the call runs, later changes may have moved both.
  QPointer<NetworkNoticeViewModel> self(this);
  const auto deliver = [self](NetworkState::Value state, NetworkState::Value previous) {
    QMetaObject::invokeMethod(
        self.data(),
        [self, state, previous] {
          if (self) self->handleNetworkState(state, previous);
        },
        Qt::QueuedConnection);
  };
  const auto current = [this, deliver] { deliver(m_networkMonitor->state(), m_networkMonitor->previousState()); };
  // The first state is delivered without waiting for a signal. With the monitor still at its
  // initial wifi and wifi, no branch of handleNetworkState() matches, so no notice appears.
  current();
  connect(m_networkMonitor.get(), &NetworkMonitor::stateChanged, this, current);
}

NetworkNoticeViewModel::~NetworkNoticeViewModel() = default;

void NetworkNoticeViewModel::handleNetworkState(NetworkState::Value next, NetworkState::Value previous) {
  // Loss is tested first, whatever came before. Going from disconnected to cellular matches
  // neither switch between networks and so ends in the last branch, as restored.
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
    // With the optional empty, networkToastForView() gives an invalid QVariant, which QML sees as
    // undefined.
    self->m_networkToast.reset();
    emit self->networkToastChanged();
  });
}

QVariant NetworkNoticeViewModel::networkToastForView() const {
  return m_networkToast ? QVariant::fromValue(*m_networkToast) : QVariant();
}

void NetworkNoticeViewModel::setShowNoNetworkDialog(bool show) {
  // An unchanged value emits nothing, so bindings do not re-run for it.
  if (show == m_showNoNetworkDialog) return;
  m_showNoNetworkDialog = show;
  emit showNoNetworkDialogChanged();
}
