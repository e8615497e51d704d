#pragma once

#include "Sharing/ShareChannel.h"

#include <qcoro/qcorotask.h>
#include <QImage>
#include <QString>

#include <functional>

class SharePresenter;
class SocialShareService;

// What both share screens do with a tapped channel: a messaging program's link first; when that
// fails (or for "more"), the failure is reported and the desktop's share picker gets the text and
// the poster. `poster` is called only when the picker needs it.
QCoro::Task<> runShareAction(SocialShareService& social, SharePresenter& presenter, ShareChannel channel, QString text,
                             std::function<QImage()> poster);
