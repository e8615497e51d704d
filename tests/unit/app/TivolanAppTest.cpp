#include "API/AppSettings.h"
#include "API/SettingsViewModel.h"
#include "App/TivolanApp.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace {

// Render mode builds the whole composition on a throw-away settings file.
TEST(TivolanAppTest, LanguageChoiceIsStoredAndRetranslatesTheApp) {
  LaunchOptions options;
  options.renderPng = QStringLiteral("unused.png");
  options.language = QStringLiteral("zh-Hant");
  TivolanApp app(options);
  EXPECT_EQ(app.settingsViewModel().currentLanguage(), AppLanguage::traditionalChinese);
  EXPECT_EQ(qtTrId("settings.language.title"), QStringLiteral("語言"));

  app.settingsViewModel().setCurrentLanguage(AppLanguage::english);
  EXPECT_EQ(qtTrId("settings.language.title"), QStringLiteral("Language"));
  EXPECT_EQ(app.settings().text(AppSettings::Key::appLanguage), QStringLiteral("English"));
  EXPECT_FALSE(QSettings().contains(QStringLiteral("appLanguage")));  // the user's own store is untouched
}

}  // namespace
