/*
 * Loads the three poster variants in stages and exports the front one for sharing or saving.
 * load() fetches previews in order, waits for the front card's full image, then preloads the rest,
 * while select() brings a chosen card's full image forward. Full images come through
 * waitForFullLoad(), which joins callers for one index to one runFullLoad(). Coroutines can
 * outlive the object, so those that use members after an await copy m_alive first and test it
 * afterwards. m_busy gates sharing and saving: a save holds it from beginSave() until tellSaved()
 * or saveCancelled().
 */
#include "Sharing/SharePosterPickerViewModel.h"

#include "API/APIError.h"
#include "API/AnalyticsServiceProtocol.h"
#include "API/KeychainError.h"
#include "API/KeychainManaging.h"
#include "Platform/Clock.h"
#include "Sharing/ImageSaver.h"
#include "Sharing/PosterImage.h"
#include "Sharing/PosterSaveResult.h"
#include "Sharing/PosterService.h"
#include "Sharing/ShareAction.h"
#include "Sharing/SharePresenter.h"
#include "Sharing/ShareTimeout.h"
#include "Sharing/SocialShareService.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcPicker, "tivolan.sharing.picker")

constexpr double kDefaultAspect = 380.0 / 676.0;
}  // namespace

QVariant PosterCardModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= 3) return {};
  switch (role) {
    case ImageRole: return m_images.value(index.row());
    // A row without an image yields a null QImage from the hash, so this is false until setImage()
    // has stored a real picture for the row.
    case HasImageRole: return !m_images.value(index.row()).isNull();
    case VariantRole: return SharePosterPickerViewModel::variants[static_cast<std::size_t>(index.row())];
    default: return {};
  }
}

QHash<int, QByteArray> PosterCardModel::roleNames() const {
  return {{ImageRole, "image"}, {HasImageRole, "hasImage"}, {VariantRole, "variant"}};
}

// Stores before signalling, because views read data() again while dataChanged is being delivered.
// The variant role is left out since it depends on the row alone. The row must be 0 to 2.
void PosterCardModel::setImage(int row, const QImage& image) {
  m_images.insert(row, image);
  emit dataChanged(index(row), index(row), {ImageRole, HasImageRole});
}

// The position is the card index used throughout, and the string is what goes to the poster
// service and to analytics, so reordering changes which poster a card shows.
const std::array<QString, 3> SharePosterPickerViewModel::variants = {QStringLiteral("marlow"), QStringLiteral("green"),
                                                                     QStringLiteral("blue")};

SharePosterPickerViewModel::SharePosterPickerViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {}

// Runs before the members are destroyed. Suspended coroutines share ownership of the flag, so they
// can still read it once the object is gone.
SharePosterPickerViewModel::~SharePosterPickerViewModel() { *m_alive = false; }

void SharePosterPickerViewModel::setBusy(ShareBusyState busy) {
  if (m_busy == busy) return;
  m_busy = busy;
  emit busyChanged();
}

// Signals even for an equal message, so the same failure twice in a row is announced twice.
void SharePosterPickerViewModel::setToast(std::optional<ToastMessage> toast) {
  m_toast = std::move(toast);
  emit toastChanged();
}

double SharePosterPickerViewModel::cardAspect() const {
  QImage image = m_fullImages.value(m_selectedIndex);
  if (image.isNull()) image = m_thumbnails.value(m_selectedIndex);
  if (!image.isNull() && image.width() > 0 && image.height() > 0) {
    // The cast matters: for a portrait poster such as 760 x 1352, integer division would give 0
    // instead of about 0.562.
    return static_cast<double>(image.width()) / image.height();
  }
  return kDefaultAspect;
}

QString SharePosterPickerViewModel::languageCode() const {
  const AppLanguage language = m_deps.languageProvider ? m_deps.languageProvider() : AppLanguage(AppLanguage::english);
  return language.serviceTag();
}

void SharePosterPickerViewModel::track(const QString& name, const QVariantMap& params) {
  if (m_deps.analytics) m_deps.analytics->track(name, params);
}

// `images` is m_thumbnails or m_fullImages, and the insert comes first so that the lookup below
// sees the new entry. A preview arriving after the full image of its card, as when the user swipes
// ahead during load(), therefore leaves the full image on the card.
void SharePosterPickerViewModel::setImage(QHash<int, QImage>& images, int index, const QImage& image) {
  images.insert(index, image);
  // The card shows the full image once there is one, else the preview.
  m_cards.setImage(index, m_fullImages.contains(index) ? m_fullImages.value(index) : m_thumbnails.value(index));
  emit imagesChanged();
}

QCoro::Task<QImage> SharePosterPickerViewModel::decodeForCard(QByteArray bytes, QString code, int index, bool preview) {
  const int width = m_deps.cardPixelWidth > 0 ? m_deps.cardPixelWidth : PosterImage::cardPixelWidth();
  auto alive = m_alive;
  // Decoding a large poster takes long enough to be seen: the window goes on meanwhile.
  auto decoding = PosterImage::decodeInPool(bytes, width);
  QImage image = co_await decoding;
  if (!*alive) co_return QImage();
  // Three ways out: a decoded picture is returned, and empty bytes mean the fetch failed, so there
  // is nothing to forget. Bytes that were received but do not decode go on to the cache removal
  // below.
  if (!image.isNull() || bytes.isEmpty() || !m_deps.service) co_return image;
  // Kept, the same bytes would be served again for a week and every retry would fail on them.
  auto service = m_deps.service;
  auto forget = service->forget(std::move(code), variants[static_cast<std::size_t>(index)], languageCode(), preview);
  co_await forget;
  co_return QImage();
}

// A KeychainError counts as having no token, so posters are then requested without one.
QCoro::Task<std::optional<QString>> SharePosterPickerViewModel::readToken() {
  if (!m_deps.keychain) co_return std::nullopt;
  auto keychain = m_deps.keychain;
  std::optional<QString> token;
  try {
    token = co_await keychain->load(KeychainManaging::Key::token);
  } catch (const KeychainError&) {
  }
  co_return token;
}

QCoro::Task<> SharePosterPickerViewModel::load() {
  // The flag is set before the first await, so a second call made while this one is suspended
  // returns here and does not fetch the previews twice.
  if (m_isLoading) co_return;
  m_isLoading = true;
  emit isLoadingChanged();
  track(QStringLiteral("share_poster_show"), {{QStringLiteral("source"), QStringLiteral("friend")}});
  auto alive = m_alive;
  const QString code = m_deps.inviteCodeProvider ? m_deps.inviteCodeProvider() : QString();
  const QString lang = languageCode();
  const std::optional<QString> token = co_await readToken();
  if (!*alive) co_return;

  for (int index = 0; index < 3; ++index) {
    // Previews that already arrived are kept, so a retry after one of three failed requests just
    // the missing one.
    if (m_thumbnails.contains(index)) continue;
    auto service = m_deps.service;
    if (!service) continue;
    QByteArray bytes;
    bool rejected = false;
    try {
      // Arguments are named first: GCC 12 mishandles temporaries in a co_await operand.
      auto fetch = service->fetchPoster(code, variants[static_cast<std::size_t>(index)], lang, true, token);
      bytes = co_await fetch;
    } catch (const APIError& error) {
      // Only this error code raises invalidInviteCode. Other API errors leave the card without a
      // preview, and the loop goes on to the next one.
      rejected = error.error == "invite_invalid";
    } catch (const std::exception& error) {
      qCInfo(lcPicker) << "preview" << index << "failed:" << error.what();
    }
    if (!*alive) co_return;
    if (rejected) emit invalidInviteCode();
    // After a failed fetch `bytes` is still empty, which decodes to a null image, so failures and
    // unreadable bodies meet in the same check below.
    auto decoded = decodeForCard(bytes, code, index, true);
    const QImage image = co_await decoded;
    if (!*alive) co_return;
    if (!image.isNull()) setImage(m_thumbnails, index, image);  // an empty or broken body counts as failed
  }
  // One preview is enough for success: with cards 0 and 1 missing and card 2 present, the load has
  // not failed.
  const bool failed = m_thumbnails.isEmpty();
  if (failed != m_loadFailed) {
    m_loadFailed = failed;
    emit loadFailedChanged();
  }
  // The selection is read here, after the previews, so a swipe made meanwhile decides which full
  // image comes first. isLoading stays true until that image has arrived or failed.
  co_await waitForFullLoad(m_selectedIndex);
  if (!*alive) co_return;
  // The task is dropped on purpose: the preload runs on by itself. Raising the generation also
  // stops an older preload at its next step.
  [[maybe_unused]] auto preload = preloadRemainingFullImages(++m_preloadGeneration);
  m_isLoading = false;
  emit isLoadingChanged();
}

QCoro::Task<> SharePosterPickerViewModel::retry() {
  if (m_isLoading) co_return;
  // The failure state is cleared before loading so the error view goes away at once. load() sets
  // it again if there is still no preview.
  if (m_loadFailed) {
    m_loadFailed = false;
    emit loadFailedChanged();
  }
  co_await load();
}

QCoro::Task<> SharePosterPickerViewModel::select(int index) {
  // Swiping past either end stays put: from card 2, index 3 becomes 2, equals the selection and
  // returns without signals or an analytics event.
  index = std::clamp(index, 0, 2);
  if (index == m_selectedIndex) co_return;
  m_selectedIndex = index;
  emit selectedIndexChanged();
  emit imagesChanged();  // the aspect follows the card in front
  track(QStringLiteral("share_template_switch"),
        {{QStringLiteral("template"), variants[static_cast<std::size_t>(index)]}});
  co_await waitForFullLoad(index);
}

QCoro::Task<> SharePosterPickerViewModel::handleDragEnd(double translation) {
  // A drag shorter than 40 is ignored. Beyond that, a leftward one (negative, say -60) moves to
  // the next card and a rightward one to the previous.
  if (std::abs(translation) < 40) co_return;
  co_await select(m_selectedIndex + (translation < 0 ? 1 : -1));
}

QCoro::Task<> SharePosterPickerViewModel::waitForFullLoad(int index) {
  std::shared_ptr<FullLoad> join;
  if (auto it = m_fullLoads.find(index); it != m_fullLoads.end()) {
    join = it->second;  // callers for one index share one load
  } else {
    join = std::make_shared<FullLoad>();
    // The entry must be stored before runFullLoad() starts. QCoro tasks start at once, and when
    // the image is already there the load finishes inside the call and erases the entry; stored
    // afterwards, a finished entry would stay and block later attempts.
    m_fullLoads[index] = join;
    [[maybe_unused]] auto task = runFullLoad(index, join);
  }
  // `join` lives in this coroutine's frame, so the awaiter's raw pointer stays valid while
  // suspended. If the load has already finished, await_ready() is true and nothing waits.
  co_await FullLoadAwaiter{join.get()};
}

QCoro::Task<> SharePosterPickerViewModel::runFullLoad(int index, std::shared_ptr<FullLoad> join) {
  auto alive = m_alive;
  // Each way out of this coroutine has to call finish(), or the waiters stay suspended. The entry
  // is erased before they resume, because a resumed caller may ask for the same index again or
  // destroy the object.
  const auto finish = [&] {
    join->done = true;
    if (*alive) {
      // A failed load is tried again by the next caller.
      if (auto it = m_fullLoads.find(index); it != m_fullLoads.end() && it->second == join) m_fullLoads.erase(it);
    }
    for (auto waiter : std::exchange(join->waiters, {})) waiter.resume();
  };
  if (index < 0 || index >= 3 || m_fullImages.contains(index) || !m_deps.service) {
    finish();
    co_return;
  }
  const std::optional<QString> token = co_await readToken();
  if (!*alive) {
    finish();
    co_return;
  }
  auto service = m_deps.service;
  const QString code = m_deps.inviteCodeProvider ? m_deps.inviteCodeProvider() : QString();
  QByteArray bytes;
  try {
    auto fetch = service->fetchPoster(code, variants[static_cast<std::size_t>(index)], languageCode(), false, token);
    bytes = co_await fetch;
  } catch (const std::exception& error) {
    qCInfo(lcPicker) << "full image" << index << "failed:" << error.what();
  }
  // With the object gone the result is discarded, but finish() still runs for the waiters.
  if (*alive) {
    auto decoded = decodeForCard(bytes, code, index, false);
    const QImage image = co_await decoded;
    if (*alive && !image.isNull()) {
      // The undecoded bytes are kept beside the card-sized image because exportImage() needs them
      // for the full resolution.
      m_fullBytes.insert(index, bytes);
      setImage(m_fullImages, index, image);
    }
  }
  finish();
}

// Goes one index at a time, so the preload has at most one fetch running. With generation 1 passed
// in, cancelPreload() makes the counter 2; the current fetch completes and the loop ends before
// the next index.
QCoro::Task<> SharePosterPickerViewModel::preloadRemainingFullImages(int generation) {
  auto alive = m_alive;
  for (int index = 0; index < 3; ++index) {
    if (!*alive || generation != m_preloadGeneration) co_return;  // replaced or cancelled
    if (m_fullImages.contains(index)) continue;
    co_await waitForFullLoad(index);
  }
}

void SharePosterPickerViewModel::cancelPreload() { ++m_preloadGeneration; }

QCoro::Task<QImage> SharePosterPickerViewModel::exportImage() {
  // Fixed before the wait, so a swipe during it does not change which poster is exported.
  const int index = m_selectedIndex;
  auto alive = m_alive;
  // The limit covers the wait, not the load itself, whose image can still reach the card later.
  auto limited = withShareTimeout(m_deps.clock, imageTimeout, waitForFullLoad(index));
  co_await limited;
  if (!*alive) co_return QImage();
  // If the full image did not arrive, the bytes are empty and decode to a null image, which leads
  // to the preview. The result is null when there is no preview either.
  auto decoding = PosterImage::decodeInPool(m_fullBytes.value(index));
  QImage image = co_await decoding;
  if (!*alive) co_return QImage();
  if (image.isNull()) image = m_thumbnails.value(index);
  co_return image;
}

// These plain wrappers are what QML calls. The returned task is dropped and the coroutine
// continues without it.
void SharePosterPickerViewModel::startLoad() { [[maybe_unused]] auto task = load(); }
void SharePosterPickerViewModel::startRetry() { [[maybe_unused]] auto task = retry(); }
void SharePosterPickerViewModel::dragEnded(double translation) {
  [[maybe_unused]] auto task = handleDragEnd(translation);
}

void SharePosterPickerViewModel::setShareServices(std::optional<ShareServices> services, QString inviteURL) {
  // ShareServices holds references and so cannot be assigned; the old value is reset and a new one
  // built in place.
  m_share.reset();
  if (services) m_share.emplace(std::move(*services));
  m_inviteURL = std::move(inviteURL);
  m_channels = m_share ? m_share->social.drawerChannels() : QList<ShareChannel>{ShareChannel::more()};
  emit channelsChanged();
}

QVariantList SharePosterPickerViewModel::channels() const { return ShareChannel::toVariantList(m_channels); }

void SharePosterPickerViewModel::errorToast(const QString& text) {
  setToast(ToastMessage::make(text, ToastMessage::ToastType::error));
}

void SharePosterPickerViewModel::appear() {
  if (!m_share) return;
  m_channels = m_share->social.drawerChannels();
  emit channelsChanged();
  // Dropping the earlier connection keeps a second appear() without a disappear() from showing the
  // error toast twice.
  disconnect(m_failureConnection);
  m_failureConnection = connect(&m_share->social, &SocialShareService::failure, this,
                                [this] { errorToast(qtTrId("share.shareFailed")); });
  startLoad();
}

void SharePosterPickerViewModel::disappear() {
  m_copied.stopClearing();
  cancelPreload();
  disconnect(m_failureConnection);
}

void SharePosterPickerViewModel::handleChannel(const QString& channelID) {
  if (m_busy != ShareBusyState::Idle || !m_share) return;
  auto it =
      std::find_if(m_channels.cbegin(), m_channels.cend(), [&](const ShareChannel& c) { return c.id == channelID; });
  if (it == m_channels.cend()) return;
  track(QStringLiteral("share_channel_click"),
        {{QStringLiteral("channel"), it->id},
         {QStringLiteral("source"), QStringLiteral("friend")},
         {QStringLiteral("template"), variants[static_cast<std::size_t>(m_selectedIndex)]}});
  // The channel and text are passed by value, as m_channels may be replaced while the export is
  // suspended.
  [[maybe_unused]] auto task = shareExported(*it, qtTrId("share.inviteText").arg(m_inviteURL));
}

QCoro::Task<> SharePosterPickerViewModel::shareExported(ShareChannel channel, QString text) {
  auto alive = m_alive;
  // The image settles first, so a messaging program opens only after it.
  if (needsFullImageWait()) setBusy(ShareBusyState::LoadingImage);
  auto exported = exportImage();
  const QImage image = co_await exported;
  // m_share is tested again because setShareServices() may have cleared it during the export.
  if (!*alive || !m_share) co_return;
  setBusy(ShareBusyState::Idle);
  auto action = runShareAction(m_share->social, m_share->presenter, std::move(channel), std::move(text),
                               [image] { return image; });
  co_await action;
}

void SharePosterPickerViewModel::copyLink() {
  if (m_share && m_share->copyText) m_share->copyText(m_inviteURL);
  m_copied.set(m_deps.clock, std::chrono::milliseconds(1400), [this] { emit didCopyChanged(); });
  track(QStringLiteral("share_copy_link"), {{QStringLiteral("source"), QStringLiteral("friend")}});
}

// True means a save has begun. The picker then stays busy while the user chooses a location, so
// the view has to answer saveLocationRequested with saveTo() or saveCancelled().
bool SharePosterPickerViewModel::beginSave() {
  if (m_busy != ShareBusyState::Idle) return false;
  setBusy(ShareBusyState::Saving);
  [[maybe_unused]] auto task = exportForSave();
  return true;
}

QCoro::Task<> SharePosterPickerViewModel::exportForSave() {
  auto alive = m_alive;
  auto exported = exportImage();
  QImage image = co_await exported;
  if (!*alive) co_return;
  if (image.isNull()) {
    tellSaved(PosterSaveResult{false});
    co_return;
  }
  // Held until the user has picked a place, so what is written is the poster exported when the
  // save began, even if another card is now in front.
  m_saveImage = image;
  emit saveLocationRequested();
}

QString SharePosterPickerViewModel::suggestedFileName() const {
  return ImageSaver::suggestedFileName(ImageSaver::inviteCode(m_inviteURL), m_deps.clock.now());
}

QUrl SharePosterPickerViewModel::defaultFolder() const { return ImageSaver::defaultFolderURL(); }

void SharePosterPickerViewModel::saveTo(const QUrl& file) {
  const auto result =
      m_saveImage.isNull() ? std::nullopt : PosterSaveResult::saveTo(file, [this] { return m_saveImage; });
  // No result, or no image waiting, ends as a cancel: no toast and no analytics event.
  if (!result) {
    saveCancelled();
    return;
  }
  // Cleared after the write, since the callback above reads the member when it is called.
  m_saveImage = QImage();
  tellSaved(*result);
}

void SharePosterPickerViewModel::tellSaved(const PosterSaveResult& result) {
  track(QStringLiteral("share_save_album"),
        {{QStringLiteral("result"), result.analyticsResult()}, {QStringLiteral("source"), QStringLiteral("friend")}});
  setToast(ToastMessage::make(result.toastText(), result.toastType()));
  setBusy(ShareBusyState::Idle);
}

void SharePosterPickerViewModel::saveCancelled() {
  m_saveImage = QImage();
  setBusy(ShareBusyState::Idle);
}
