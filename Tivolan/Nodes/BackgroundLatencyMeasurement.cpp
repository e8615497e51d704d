#include "Nodes/BackgroundLatencyMeasurement.h"

#include <QMetaObject>

#include <thread>

namespace BackgroundLatencyMeasurement {

std::stop_source start(std::shared_ptr<NodeLatencyMeasuring> measurer, std::vector<LatencyTarget> targets,
                       QObject* context, ResultHandler onResult, FinishedHandler onFinished) {
  std::stop_source source;
  QPointer<QObject> guard(context);
  // Detached: the thread owns everything it touches, and a probe may outlive its requester by
  // one connect time-out.
  std::thread([measurer = std::move(measurer), targets = std::move(targets), guard, onResult = std::move(onResult),
               onFinished = std::move(onFinished), stop = source.get_token()] {
    const auto post = [guard](auto call) {
      if (QObject* receiver = guard.data())
        QMetaObject::invokeMethod(receiver, [guard, call = std::move(call)] {
          if (guard) call();
        }, Qt::QueuedConnection);
    };
    auto outcomes = measurer->measure(
        targets, [&](const QString& key, const LatencyOutcome& outcome) {
          if (onResult) post([onResult, key, outcome] { onResult(key, outcome); });
        },
        stop);
    if (onFinished) post([onFinished, outcomes = std::move(outcomes)] { onFinished(outcomes); });
  }).detach();
  return source;
}

}  // namespace BackgroundLatencyMeasurement
