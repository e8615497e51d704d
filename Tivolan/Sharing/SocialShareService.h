#pragma once

#include "Sharing/ShareChannel.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QObject>

class DesktopUrlOpening;

// Which messaging programs are installed (a program is registered for their scheme) and opening
// their share links.
class SocialShareService final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SocialShareService)

 public:
  explicit SocialShareService(DesktopUrlOpening& opener, QObject* parent = nullptr)
      : QObject(parent), m_opener(opener) {}

  bool isInstalled(const ShareChannel& channel) const;
  // The installed ones of ShareChannel::all(), in its order.
  QList<ShareChannel> installedChannels() const;
  // The installed channels followed by "more", as both share screens list them.
  QList<ShareChannel> drawerChannels() const;
  // False without a link, without the program, or when the desktop refuses the link (known once
  // its opener has answered). Never reports the failure itself.
  QCoro::Task<bool> open(ShareChannel channel, QString text) const;

 signals:
  // A share through a channel (or the system picker, "more") did not happen; the share screen
  // that is showing tells the person.
  void failure(const ShareChannel& channel);

 private:
  DesktopUrlOpening& m_opener;
};
