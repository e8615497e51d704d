#pragma once

#include "Nodes/NodeLatencyMeasuring.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <stop_token>

// Runs a measurement off the UI thread and posts every outcome, then the whole map, to the thread
// of `context` with queued calls. Nothing is posted once `context` is gone. The returned source
// cuts the pauses between samples short; running connects still finish.
namespace BackgroundLatencyMeasurement {

using ResultHandler = std::function<void(const QString& key, const LatencyOutcome& outcome)>;
using FinishedHandler = std::function<void(const std::map<QString, LatencyOutcome>& outcomes)>;

std::stop_source start(std::shared_ptr<NodeLatencyMeasuring> measurer, std::vector<LatencyTarget> targets,
                       QObject* context, ResultHandler onResult, FinishedHandler onFinished);

}  // namespace BackgroundLatencyMeasurement
