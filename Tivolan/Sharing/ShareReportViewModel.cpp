/*
 * Backs one shown report: it announces the screen, shares the poster or its link and saves the
 * poster to a file. A channel tap is looked up in the current channel list and handed to a share
 * coroutine, while failures come back through the social service's signal, connected between
 * appear and disappear, and turn into a toast. A save runs from beginSave to saveTo or
 * saveCancelled, and the saving flag held meanwhile refuses channel taps and a second save.
 */
#include "Sharing/ShareReportViewModel.h"

#include "API/AnalyticsServiceProtocol.h"
#include "Platform/Clock.h"
#include "Sharing/ImageSaver.h"
#include "Sharing/PosterLayout.h"
#include "Sharing/PosterSaveResult.h"
#include "Sharing/ShareAction.h"
#include "Sharing/SharePosterPainter.h"
#include "Sharing/SharePresenter.h"
#include "Sharing/SocialShareService.h"

#include <QPointer>

#include <cmath>

using namespace std::chrono_literals;

namespace {
constexpr auto kToastLong = 2200ms;
constexpr auto kToastShort = 1400ms;
}  // namespace

ShareReportViewModel::ShareReportViewModel(SharePosterModel model, AppLanguage language, Services services,
                                           QObject* parent)
    : QObject(parent), m_model(std::move(model)), m_language(language), m_services(std::move(services)) {
  // Filled here already so that channels() has a list before appear() runs; appear() reads it
  // again, since the installed programs may have changed.
  m_channels = m_services.social.drawerChannels();
}

ShareReportViewModel::~ShareReportViewModel() = default;

QVariantList ShareReportViewModel::channels() const { return ShareChannel::toVariantList(m_channels); }

void ShareReportViewModel::appear() {
  m_channels = m_services.social.drawerChannels();
  emit channelsChanged();
  // Without this, a second appear() with no disappear() between would leave two connections and
  // handle each failure twice.
  disconnect(m_failureConnection);
  m_failureConnection = connect(&m_services.social, &SocialShareService::failure, this, [this] {
    //% "Sharing failed. Please try again."
    showToast(qtTrId("share.shareFailed"), ToastMessage::ToastType::error, kToastLong);
  });
  m_services.analytics.track(
      QStringLiteral("share_report_show"),
      {{QStringLiteral("session_duration_sec"), static_cast<qint64>(std::lround(m_model.durationSeconds))},
       {QStringLiteral("node"), m_model.nodeName}});
  m_services.analytics.track(QStringLiteral("share_poster_show"),
                             {{QStringLiteral("source"), QStringLiteral("report")}});
}

void ShareReportViewModel::disappear() { disconnect(m_failureConnection); }

void ShareReportViewModel::showToast(const QString& text, ToastMessage::ToastType type,
                                     std::chrono::milliseconds duration) {
  m_toast = ToastMessage::make(text, type);
  emit toastChanged();
  // Only this toast's own timer clears it; a newer toast replaces the timer.
  m_toastTimer = m_services.clock.schedule(duration, false, [this, id = m_toast->id] {
    if (m_toast && m_toast->id == id) {
      m_toast.reset();
      emit toastChanged();
    }
  });
}

QImage ShareReportViewModel::posterImage() const { return SharePosterPainter::render(m_model, m_language, 3.0); }

void ShareReportViewModel::handleChannel(const QString& channelID) {
  if (m_isSaving) return;
  auto it =
      std::find_if(m_channels.cbegin(), m_channels.cend(), [&](const ShareChannel& c) { return c.id == channelID; });
  // An id that is no longer in the list is ignored, and no click is tracked for it.
  if (it == m_channels.cend()) return;
  m_services.analytics.track(QStringLiteral("share_channel_click"), {{QStringLiteral("channel"), it->id}});
  //% "Speed up your way home with me: %1"
  const QString text = qtTrId("share.inviteText").arg(m_model.inviteURL);
  // The coroutine starts at once and goes on after its task is dropped, so the tap returns without
  // waiting for the share to end.
  [[maybe_unused]] auto task = share(*it, text);
}

// Takes channel and text by value because the coroutine frame has to own them after handleChannel
// has returned. The drawing callback copies model and language for the same reason and does not
// reach back into this object.
QCoro::Task<> ShareReportViewModel::share(ShareChannel channel, QString text) {
  // The poster is drawn only when the share picker needs it.
  auto action = runShareAction(
      m_services.social, m_services.presenter, std::move(channel), std::move(text),
      [model = m_model, language = m_language] { return SharePosterPainter::render(model, language, 3.0); });
  co_await action;
}

void ShareReportViewModel::copyLink() {
  if (m_services.copyText) m_services.copyText(m_model.inviteURL);
  m_services.analytics.track(QStringLiteral("share_copy_link"));
  m_copied.set(m_services.clock, kToastShort, [this] { emit didCopyChanged(); });
  //% "Copied"
  showToast(qtTrId("share.copied"), ToastMessage::ToastType::success, kToastShort);
}

void ShareReportViewModel::setSaving(bool value) {
  if (m_isSaving == value) return;
  m_isSaving = value;
  emit isSavingChanged();
}

// Claims the save before the file dialog opens. Each true must be followed by saveTo or
// saveCancelled, or the flag stays set and later saves and channel taps are refused.
bool ShareReportViewModel::beginSave() {
  if (m_isSaving) return false;
  setSaving(true);
  return true;
}

QString ShareReportViewModel::suggestedFileName() const {
  return ImageSaver::suggestedFileName(ImageSaver::inviteCode(m_model.inviteURL), m_services.clock.now());
}

QUrl ShareReportViewModel::defaultFolder() const { return ImageSaver::defaultFolderURL(); }

void ShareReportViewModel::saveTo(const QUrl& file) {
  const auto result = PosterSaveResult::saveTo(file, [this] { return posterImage(); });
  // Without a result the save ends like a cancelled one: no tracking, no toast, only the flag is
  // cleared.
  if (!result) {
    saveCancelled();
    return;
  }
  m_services.analytics.track(QStringLiteral("share_save_album"),
                             {{QStringLiteral("result"), result->analyticsResult()}});
  showToast(result->toastText(), result->toastType(), kToastLong);
  setSaving(false);
}

void ShareReportViewModel::saveCancelled() { setSaving(false); }

double ShareReportViewModel::posterWidth(double width, double height) const {
  const double count = static_cast<double>(m_channels.size());
  // Four channels fit in a row, with two rows at most, and a window narrower than 390 gets a
  // single row. Five channels at width 800 give ceil(1.25) = 2 rows and a drawer of 138 + 18 + 142
  // + 40 = 338.
  const int rows = width < 390 ? 1 : std::clamp(static_cast<int>(std::ceil(count / 4)), 1, 2);
  const double drawerHeight = rows * 69 + (rows - 1) * 18 + 142 + 40;
  // The height left above the drawer, turned into a width by the canvas's aspect ratio. At height
  // 700 with that drawer, 700 - 47 - 338 - 16 = 299 is left for the poster.
  const double fit = (height - 47 - drawerHeight - 16) * PosterLayout::canvasWidth /
                     PosterLayout::forLanguage(m_language).canvasHeight;
  // A low window can leave a negative height: 300 with one row gives 300 - 47 - 251 - 16 = -14,
  // which becomes width 0.
  return std::max(0.0, std::min(fit, std::min(width, 300.0)));
}
