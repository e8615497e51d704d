#include "Nodes/BackgroundLatencyMeasurement.h"

namespace BackgroundLatencyMeasurement {

namespace {

QCoro::Task<> run(std::shared_ptr<NodeLatencyMeasuring> measurer, std::vector<LatencyTarget> targets,
                  QPointer<QObject> guard, ResultHandler onResult, FinishedHandler onFinished, std::stop_token stop) {
  const auto outcomes = co_await measurer->measure(
      std::move(targets),
      [guard, onResult](const QString& key, const LatencyOutcome& outcome) {
        if (guard && onResult) onResult(key, outcome);
      },
      stop);
  if (guard && onFinished) onFinished(outcomes);
}

}  // namespace

std::stop_source start(std::shared_ptr<NodeLatencyMeasuring> measurer, std::vector<LatencyTarget> targets,
                       QObject* context, ResultHandler onResult, FinishedHandler onFinished) {
  std::stop_source source;
  run(std::move(measurer), std::move(targets), QPointer<QObject>(context), std::move(onResult), std::move(onFinished),
      source.get_token());
  return source;
}

}  // namespace BackgroundLatencyMeasurement
