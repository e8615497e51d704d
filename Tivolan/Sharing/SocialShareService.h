#pragma once

#include "Sharing/ShareChannel.h"

#include <QList>

#include <functional>

class DesktopUrlOpening;

// Which messaging programs are installed (a program is registered for their scheme) and opening
// their share links.
class SocialShareService {
 public:
  explicit SocialShareService(DesktopUrlOpening& opener) : m_opener(opener) {}

  bool isInstalled(const ShareChannel& channel) const;
  // The installed ones of ShareChannel::all(), in its order.
  QList<ShareChannel> installedChannels() const;
  // The installed channels followed by "more", as both share screens list them.
  QList<ShareChannel> drawerChannels() const;
  // False without a link, without the program, or when the desktop refuses the link. Never
  // reports the failure itself.
  bool open(const ShareChannel& channel, const QString& text) const;

  // Set by the share screen that is showing; the last one to appear owns it.
  std::function<void(const ShareChannel&)> onFailure;

 private:
  DesktopUrlOpening& m_opener;
};
