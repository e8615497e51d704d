#include "Nodes/BackgroundLatencyMeasurement.h"

namespace BackgroundLatencyMeasurement {

namespace {

QCoro::Task<> run(std::shared_ptr<NodeLatencyMeasuring> measurer, std::vector<LatencyTarget> targets,
                  QPointer<QObject> guard, ResultHandler onResult, FinishedHandler onFinished, std::stop_token stop) {
  // Named, not a temporary inside the co_await: GCC 12 destroys such a temporary's captures twice,
  // and a QPointer destroyed twice frees the guard's shared count while the context still lives.
  NodeLatencyMeasuring::ResultCallback forward = [guard, onResult](const QString& key, const LatencyOutcome& outcome) {
    if (guard && onResult) onResult(key, outcome);
  };
  auto measuring = measurer->measure(std::move(targets), std::move(forward), stop);
  const auto outcomes = co_await std::move(measuring);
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
