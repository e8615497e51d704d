#pragma once

#include "Home/VPNViewModel.h"

#include <QtQml/qqml.h>

// The connection view model, known to QML by name; made by the composition root only.
struct VPNViewModelForeign {
  Q_GADGET
  QML_FOREIGN(VPNViewModel)
  QML_NAMED_ELEMENT(VPNViewModel)
  QML_UNCREATABLE("made once by the composition root")
};
