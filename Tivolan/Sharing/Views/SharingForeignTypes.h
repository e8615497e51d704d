/*
 * Registers the sharing types with QML through small wrapper structs, so the types' own headers
 * need no registration macros. The wrappers hold no data; each one only points QML at the real
 * type. View models and cards can be named in QML but not created there.
 */
#pragma once

#include "Sharing/InviteViewModel.h"
#include "Sharing/ShareChannel.h"
#include "Sharing/SharePosterModel.h"
#include "Sharing/SharePosterPickerViewModel.h"
#include "Sharing/ShareReportViewModel.h"

#include <QtQml/qqml.h>

// The sharing area's C++ types, known to QML by name.
struct InviteViewModelForeign {
  Q_GADGET
  QML_FOREIGN(InviteViewModel)
  QML_NAMED_ELEMENT(InviteViewModel)
  QML_UNCREATABLE("created by the app")
};

struct ShareReportViewModelForeign {
  Q_GADGET
  QML_FOREIGN(ShareReportViewModel)
  QML_NAMED_ELEMENT(ShareReportViewModel)
  QML_UNCREATABLE("created per shown report")
};

// A value type: QML handles it by copy rather than as an object, and such type names have to start
// with a lower-case letter.
struct SharePosterModelForeign {
  Q_GADGET
  QML_FOREIGN(SharePosterModel)
  QML_VALUE_TYPE(sharePosterModel)
};

struct ShareChannelForeign {
  Q_GADGET
  QML_FOREIGN(ShareChannel)
  QML_VALUE_TYPE(shareChannel)
};

struct SharePosterPickerViewModelForeign {
  Q_GADGET
  QML_FOREIGN(SharePosterPickerViewModel)
  QML_NAMED_ELEMENT(SharePosterPickerViewModel)
  QML_UNCREATABLE("created per shown picker")
};

struct PosterCardModelForeign {
  Q_GADGET
  QML_FOREIGN(PosterCardModel)
  QML_NAMED_ELEMENT(PosterCardModel)
  QML_UNCREATABLE("owned by the picker")
};
