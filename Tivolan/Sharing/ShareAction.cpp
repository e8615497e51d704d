/*
 * Runs one share tap as a coroutine: the direct link may end it early, otherwise the picker
 * follows. Both references must stay valid until the task finishes, since they are used after
 * suspension.
 */
#include "Sharing/ShareAction.h"

#include "Sharing/SharePresenter.h"
#include "Sharing/SocialShareService.h"

QCoro::Task<> runShareAction(SocialShareService& social, SharePresenter& presenter, ShareChannel channel, QString text,
                             std::function<QImage()> poster) {
  //% "Share to"
  const QString title = qtTrId("share.drawerTitle");
  if (channel.id != ShareChannel::more().id) {
    if (co_await social.open(channel, text)) co_return;
    emit social.failure(channel);
  }
  auto presented = presenter.present(text, poster ? poster() : QImage(), title);
  const bool shown = co_await presented;
  if (!shown) emit social.failure(ShareChannel::more());
}
