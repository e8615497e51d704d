#pragma once

#include "Platform/SharePicking.h"

#include <QStringList>

// Records the files it was asked to present; `result` decides the answer.
class FakeSharePicker final : public SharePicking {
 public:
  QCoro::Task<bool> present(QString filePath) override {
    presented << filePath;
    co_return result;
  }
  QStringList presented;
  bool result = true;
};
