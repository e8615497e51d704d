#pragma once

#include "Nodes/NodeLatencyMeasuring.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <stop_token>

// Starts a measurement from the thread of `context` (the UI thread) without waiting for it: the
// probes run in the measurer's pool, and every outcome, then the whole map, reaches the handlers
// on that thread. Nothing is handed over once `context` is gone. The returned source cuts the
// pauses between samples short; running connects still finish.
namespace BackgroundLatencyMeasurement {

using ResultHandler = std::function<void(const QString& key, const LatencyOutcome& outcome)>;
using FinishedHandler = std::function<void(const std::map<QString, LatencyOutcome>& outcomes)>;

std::stop_source start(std::shared_ptr<NodeLatencyMeasuring> measurer, std::vector<LatencyTarget> targets,
                       QObject* context, ResultHandler onResult, FinishedHandler onFinished);

}  // namespace BackgroundLatencyMeasurement
