#pragma once

#include "API/AppLanguage.h"
#include "API/ToastMessage.h"
#include "Sharing/CopiedMark.h"
#include "Sharing/ShareChannel.h"

#include <qcoro/qcorotask.h>
#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <chrono>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AnalyticsServiceProtocol;
class Clock;
struct PosterSaveResult;
class ClockTimer;
class KeychainManaging;
class PosterServiceProtocol;
class SharePresenter;
class SocialShareService;

// The three poster cards as QML shows them: each card's best image so far, updated in place.
class PosterCardModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { ImageRole = Qt::UserRole + 1, HasImageRole, VariantRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setImage(int row, const QImage& image);
  QImage image(int row) const { return m_images.value(row); }

 private:
  QHash<int, QImage> m_images;
};

// The invite-poster picker: previews of the three variants one after another, then the full image
// of the card in front, then the others in the background; exports the best image within a limit.
// Main thread only; one per shown picker.
class SharePosterPickerViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
  Q_PROPERTY(QVariant toast READ toast NOTIFY toastChanged)
  Q_PROPERTY(ShareBusyState busy READ busy WRITE setBusy NOTIFY busyChanged)
  Q_PROPERTY(double cardAspect READ cardAspect NOTIFY imagesChanged)
  Q_PROPERTY(PosterCardModel* cards READ cards CONSTANT)
  Q_PROPERTY(QVariantList channels READ channels NOTIFY channelsChanged)
  Q_PROPERTY(bool didCopy READ didCopy NOTIFY didCopyChanged)

 public:
  enum class ShareBusyState { Idle, FetchingCode, LoadingImage, Saving };
  Q_ENUM(ShareBusyState)

  static const std::array<QString, 3> variants;  // marlow, green, blue

  struct Dependencies {
    std::shared_ptr<PosterServiceProtocol> service;  // nothing loads without it
    std::shared_ptr<KeychainManaging> keychain;
    AnalyticsServiceProtocol* analytics = nullptr;  // no events without it
    Clock& clock;
    std::function<AppLanguage()> languageProvider;
    std::function<QString()> inviteCodeProvider;
    // Pixels across a card; zero: the card's points on the sharpest screen.
    int cardPixelWidth = 0;
  };
  // What the screen's share, copy and save actions use; absent in tests of the loading alone.
  struct ShareServices {
    SocialShareService& social;
    SharePresenter& presenter;
    std::function<void(const QString&)> copyText;
  };

  explicit SharePosterPickerViewModel(Dependencies dependencies, QObject* parent = nullptr);
  ~SharePosterPickerViewModel() override;
  Q_DISABLE_COPY_MOVE(SharePosterPickerViewModel)

  int selectedIndex() const { return m_selectedIndex; }
  bool isLoading() const { return m_isLoading; }
  bool loadFailed() const { return m_loadFailed; }
  QVariant toast() const { return m_toast ? QVariant::fromValue(*m_toast) : QVariant(); }
  ShareBusyState busy() const { return m_busy; }
  void setBusy(ShareBusyState busy);
  void setToast(std::optional<ToastMessage> toast);
  double cardAspect() const;
  bool needsFullImageWait() const { return !m_fullImages.contains(m_selectedIndex); }
  PosterCardModel* cards() { return &m_cards; }
  const QHash<int, QImage>& thumbnails() const { return m_thumbnails; }
  // The cards' pictures, at most as wide as a card is drawn; exportImage() decodes the full size.
  const QHash<int, QImage>& fullImages() const { return m_fullImages; }

  std::chrono::milliseconds imageTimeout = std::chrono::seconds(10);

  QCoro::Task<> load();
  QCoro::Task<> retry();
  QCoro::Task<> select(int index);
  QCoro::Task<> handleDragEnd(double translation);
  // The full image of the front card when it arrives within imageTimeout, else its preview.
  QCoro::Task<QImage> exportImage();
  // Stops the background preload (the screen went away); running loads finish.
  void cancelPreload();

  // The screen's actions.
  void setShareServices(std::optional<ShareServices> services, QString inviteURL);
  QVariantList channels() const;
  bool didCopy() const { return m_copied.isSet(); }
  Q_INVOKABLE void appear();
  Q_INVOKABLE void disappear();
  Q_INVOKABLE void handleChannel(const QString& channelID);
  Q_INVOKABLE void copyLink();
  Q_INVOKABLE bool beginSave();
  Q_INVOKABLE QString suggestedFileName() const;
  Q_INVOKABLE QUrl defaultFolder() const;
  Q_INVOKABLE void saveTo(const QUrl& file);
  Q_INVOKABLE void saveCancelled();

  Q_INVOKABLE void startLoad();
  Q_INVOKABLE void startRetry();
  Q_INVOKABLE void dragEnded(double translation);

 signals:
  // The service rejected the invite code.
  void invalidInviteCode();
  void selectedIndexChanged();
  void isLoadingChanged();
  void loadFailedChanged();
  void toastChanged();
  void busyChanged();
  void imagesChanged();
  void channelsChanged();
  void didCopyChanged();
  // A save may go on: the view asks the user where (saveTo / saveCancelled follow).
  void saveLocationRequested();

 private:
  struct FullLoad {
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;
  };
  struct FullLoadAwaiter {
    FullLoad* load;
    bool await_ready() const noexcept { return load->done; }
    void await_suspend(std::coroutine_handle<> handle) { load->waiters.push_back(handle); }
    void await_resume() const noexcept {}
  };

  QCoro::Task<> shareExported(ShareChannel channel, QString text);
  QCoro::Task<> exportForSave();
  void errorToast(const QString& text);
  // A save ended: analytics, toast, idle again.
  void tellSaved(const PosterSaveResult& result);

  QCoro::Task<> waitForFullLoad(int index);
  QCoro::Task<> runFullLoad(int index, std::shared_ptr<FullLoad> join);
  QCoro::Task<> preloadRemainingFullImages(int generation);
  QCoro::Task<std::optional<QString>> readToken();
  QString languageCode() const;
  void track(const QString& name, const QVariantMap& params);
  void setImage(QHash<int, QImage>& images, int index, const QImage& image);
  // The card-sized picture in `bytes`; bytes that are no picture are dropped from the cache.
  QCoro::Task<QImage> decodeForCard(QByteArray bytes, QString code, int index, bool preview);

  Dependencies m_deps;
  // Share failures reach this screen while it shows.
  QMetaObject::Connection m_failureConnection;
  int m_selectedIndex = 0;
  bool m_isLoading = false;
  bool m_loadFailed = false;
  std::optional<ToastMessage> m_toast;
  ShareBusyState m_busy = ShareBusyState::Idle;
  QHash<int, QImage> m_thumbnails;
  QHash<int, QImage> m_fullImages;
  QHash<int, QByteArray> m_fullBytes;  // decoded at full size only for saving and sharing
  std::map<int, std::shared_ptr<FullLoad>> m_fullLoads;
  int m_preloadGeneration = 0;
  PosterCardModel m_cards;
  std::optional<ShareServices> m_share;
  QString m_inviteURL;
  QList<ShareChannel> m_channels;
  CopiedMark m_copied;
  QImage m_saveImage;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
