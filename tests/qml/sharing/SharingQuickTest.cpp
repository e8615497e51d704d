/*
 * Runs the sharing QML tests on a report view model and a poster picker, which prepare builds and
 * hands to QML as context properties. Both share through the same social service and presenter,
 * which end in a fake link opener and a fake share picker, and both use one fake clock and one
 * analytics recorder. Posters are drawn locally, and the language of the run is passed to both
 * models.
 */
#include "API/KeychainManager.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeDesktopUrlOpener.h"
#include "Platform/fake/FakeSharePicker.h"
#include "Sharing/PosterFont.h"
#include "Sharing/PosterService.h"
#include "Sharing/SharePosterPickerViewModel.h"
#include "Sharing/SharePresenter.h"
#include "Sharing/ShareReportViewModel.h"
#include "Sharing/SocialShareService.h"
#include "support/PngDirectorySetup.h"
#include "support/PrivatePicturesFolder.h"
#include "support/RecordingAnalytics.h"
#include "support/SamplePoster.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>

Q_IMPORT_QML_PLUGIN(Tivolan_SharingPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)

namespace {

// Posters drawn on the spot: a coloured card with its variant's name, smaller as a preview.
class DrawnPosterService final : public PosterServiceProtocol {
 public:
  QCoro::Task<QByteArray> fetchPoster(QString, QString variant, QString, bool preview,
                                      std::optional<QString>) override {
    // Only the variant and the preview flag shape the picture; the other arguments are ignored.
    co_return drawnInvitePoster(variant, preview);
  }
  // Nothing is stored between fetches, so there is nothing to drop.
  QCoro::Task<> forget(QString, QString, QString, bool) override { co_return; }
};

// A report view model over fakes (Telegram and WhatsApp "installed"), in the language of the run
// (TIVOLAN_RENDER_LANG: zh-Hans, zh-Hant or en), and the folder for the review pictures.
class Setup : public PngDirectorySetup {
 protected:
  void prepare(QQmlEngine& engine) override {
    PosterFont::registerFonts();

    const QString lang = qEnvironmentVariable("TIVOLAN_RENDER_LANG", QStringLiteral("en"));
    // The tags must match exactly; any other value runs in English, though QML still gets the raw
    // value as languageTag.
    const AppLanguage language = lang == u"zh-Hans"   ? AppLanguage(AppLanguage::simplifiedChinese)
                                 : lang == u"zh-Hant" ? AppLanguage(AppLanguage::traditionalChinese)
                                                      : AppLanguage(AppLanguage::english);
    m_opener.registeredSchemes = {QStringLiteral("tg"), QStringLiteral("whatsapp")};
    const SharePosterModel model = samplePosterModel(language == AppLanguage::english ? QStringLiteral("Speed Explorer")
                                                                                      : QStringLiteral("极速探索家"));
    m_viewModel = std::make_unique<ShareReportViewModel>(
        model, language, ShareReportViewModel::Services{m_social, m_presenter, m_analytics, m_clock, {}});
    engine.rootContext()->setContextProperty(QStringLiteral("reportViewModel"), m_viewModel.get());
    engine.rootContext()->setContextProperty(QStringLiteral("languageTag"), lang);
    engine.rootContext()->setContextProperty(QStringLiteral("saveFolder"),
                                             QUrl::fromLocalFile(m_saveDir.path()).toString());
    engine.rootContext()->setContextProperty(QStringLiteral("picturesFolder"),
                                             QUrl::fromLocalFile(m_pictures.path()).toString());

    // The real keychain manager runs here over a backend in memory.
    auto keychain =
        std::make_shared<KeychainManager>(KeychainManager::defaultService, std::make_shared<InMemoryKeychainBackend>());
    // The language is captured by value because the callback outlives this call.
    m_posterPicker = std::make_unique<SharePosterPickerViewModel>(SharePosterPickerViewModel::Dependencies{
        std::make_shared<DrawnPosterService>(), keychain, &m_analytics, m_clock, [language] { return language; },
        [] { return QStringLiteral("AB12CD"); }});
    // The link carries the same invite code as the callback above returns; change both together.
    m_posterPicker->setShareServices(SharePosterPickerViewModel::ShareServices{m_social, m_presenter, {}},
                                     QStringLiteral("https://tivolan.com/?invite=AB12CD"));
    engine.rootContext()->setContextProperty(QStringLiteral("pickerViewModel"), m_posterPicker.get());
  }

 private:
  PrivatePicturesFolder m_pictures;
  FakeDesktopUrlOpener m_opener;
  SocialShareService m_social{m_opener};
  QTemporaryDir m_dir;
  QTemporaryDir m_saveDir;
  FakeSharePicker m_picker;
  // Needs the picker and the folder, so both are declared before it.
  SharePresenter m_presenter{m_picker, m_dir.path()};
  RecordingAnalytics m_analytics;
  FakeClock m_clock;
  // The two view models come last so that they are destroyed first, while the services, analytics
  // and clock they were given still exist.
  std::unique_ptr<ShareReportViewModel> m_viewModel;
  std::unique_ptr<SharePosterPickerViewModel> m_posterPicker;
};

}  // namespace

TIVOLAN_QUICK_TEST_MAIN_WITH_SETUP("sharing", Setup)
