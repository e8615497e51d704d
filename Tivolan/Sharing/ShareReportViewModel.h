#pragma once

#include "API/AppLanguage.h"
#include "API/ToastMessage.h"
#include "Sharing/CopiedMark.h"
#include "Sharing/ShareChannel.h"
#include "Sharing/SharePosterModel.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

class AnalyticsServiceProtocol;
class Clock;
class ClockTimer;
class SharePresenter;
class SocialShareService;

// The usage-report screen: sharing the report poster to a channel or the desktop's share picker,
// copying the invite link and saving the poster as a PNG file. One per shown report.
class ShareReportViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(SharePosterModel model READ model CONSTANT)
  Q_PROPERTY(AppLanguage::Value language READ language CONSTANT)
  Q_PROPERTY(QVariantList channels READ channels NOTIFY channelsChanged)
  Q_PROPERTY(bool didCopy READ didCopy NOTIFY didCopyChanged)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
  Q_PROPERTY(QVariant toast READ toast NOTIFY toastChanged)

 public:
  struct Services {
    SocialShareService& social;
    SharePresenter& presenter;
    AnalyticsServiceProtocol& analytics;
    Clock& clock;
    std::function<void(const QString&)> copyText;  // the desktop clipboard
  };

  ShareReportViewModel(SharePosterModel model, AppLanguage language, Services services, QObject* parent = nullptr);
  ~ShareReportViewModel() override;
  Q_DISABLE_COPY_MOVE(ShareReportViewModel)

  const SharePosterModel& model() const { return m_model; }
  AppLanguage::Value language() const { return m_language.value(); }
  QVariantList channels() const;
  bool didCopy() const { return m_copied.isSet(); }
  bool isSaving() const { return m_isSaving; }
  QVariant toast() const { return m_toast ? QVariant::fromValue(*m_toast) : QVariant(); }

  // The screen appeared / went away: lists the channels, takes over the failure report.
  Q_INVOKABLE void appear();
  Q_INVOKABLE void disappear();
  Q_INVOKABLE void handleChannel(const QString& channelID);
  Q_INVOKABLE void copyLink();
  // Saving: the view asks the user where (a file dialog) and then calls saveTo or saveCancelled.
  Q_INVOKABLE bool beginSave();
  Q_INVOKABLE QString suggestedFileName() const;
  Q_INVOKABLE QUrl defaultFolder() const;
  Q_INVOKABLE void saveTo(const QUrl& file);
  Q_INVOKABLE void saveCancelled();
  // The poster width that fits a window of this size above the drawer.
  Q_INVOKABLE double posterWidth(double width, double height) const;

  void showToast(const QString& text, ToastMessage::ToastType type, std::chrono::milliseconds duration);

 signals:
  void channelsChanged();
  void didCopyChanged();
  void isSavingChanged();
  void toastChanged();

 private:
  QCoro::Task<> share(ShareChannel channel, QString text);
  QImage posterImage() const;
  void setSaving(bool value);

  SharePosterModel m_model;
  AppLanguage m_language;
  Services m_services;
  // Share failures reach this screen while it shows.
  QMetaObject::Connection m_failureConnection;
  QList<ShareChannel> m_channels;
  CopiedMark m_copied;
  bool m_isSaving = false;
  std::optional<ToastMessage> m_toast;
  std::unique_ptr<ClockTimer> m_toastTimer;
};
