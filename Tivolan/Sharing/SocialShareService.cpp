/*
 * Finds the channels whose scheme the desktop can open and opens their share links. Listing and
 * opening both go through isInstalled, which asks the opener afresh each time, so no answer is
 * kept between calls.
 */
#include "Sharing/SocialShareService.h"

#include "Platform/DesktopUrlOpening.h"

bool SocialShareService::isInstalled(const ShareChannel& channel) const {
  if (channel.scheme.isEmpty()) return false;
  const QUrl probe(channel.scheme + QStringLiteral("://"));
  return probe.isValid() && m_opener.canOpenURL(probe);
}

QList<ShareChannel> SocialShareService::installedChannels() const {
  QList<ShareChannel> installed;
  for (const auto& channel : ShareChannel::all()) {
    if (isInstalled(channel)) installed << channel;
  }
  return installed;
}

QList<ShareChannel> SocialShareService::drawerChannels() const { return installedChannels() << ShareChannel::more(); }

QCoro::Task<bool> SocialShareService::open(ShareChannel channel, QString text) const {
  const auto url = channel.directURL(text);
  // Checked again here because the program may have been removed since the channels were listed.
  if (!url || !isInstalled(channel)) co_return false;
  co_return co_await m_opener.openURL(*url);
}
