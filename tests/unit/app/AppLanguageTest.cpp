/*
 * Checks how the app's language is chosen, stored and shown, and how version texts are formatted.
 * A stored choice wins if it is one of the exact raw values, otherwise the system's language list
 * decides, with English as the last resort. SettingsViewModel sits on the same AppSettings store,
 * so a choice made through one model is the starting point of the next.
 */
#include "API/AppLanguage.h"
#include "API/AppSettings.h"
#include "API/AppVersion.h"
#include "API/SettingsViewModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

struct SystemRow {
  const char* name;
  QStringList system;
  AppLanguage::Value expected;
};
void PrintTo(const SystemRow& row, std::ostream* os) { *os << row.name; }

class FromSystem : public ::testing::TestWithParam<SystemRow> {};

// The list is tried in order of preference, and entries of unknown languages are passed over.
TEST_P(FromSystem, PicksTheFirstKnownLanguage) {
  EXPECT_EQ(AppLanguage::from(GetParam().system).value(), GetParam().expected);
}

// In the first row "fr-FR" is unknown, "zh_TW" matches despite its underscore, and "en-US" is no
// longer considered. A bare "zh" counts as simplified, while "zh-SG" is not recognised, so the
// "zh-TW" after it decides. Matching respects case: "ZH-cn" is not taken for Chinese.
INSTANTIATE_TEST_SUITE_P(
    Rows, FromSystem,
    ::testing::Values(SystemRow{"underscore_traditional", {"fr-FR", "zh_TW", "en-US"}, AppLanguage::traditionalChinese},
                      SystemRow{"no_match_is_english", {"fr-FR", "de-DE"}, AppLanguage::english},
                      SystemRow{"empty_is_english", {}, AppLanguage::english},
                      SystemRow{"hans_region", {"zh-Hans-CN"}, AppLanguage::simplifiedChinese},
                      SystemRow{"bare_zh", {"zh"}, AppLanguage::simplifiedChinese},
                      SystemRow{"zh_cn", {"zh-CN"}, AppLanguage::simplifiedChinese},
                      SystemRow{"hant_region", {"zh-Hant-HK"}, AppLanguage::traditionalChinese},
                      SystemRow{"hong_kong", {"zh-HK"}, AppLanguage::traditionalChinese},
                      SystemRow{"macau", {"zh_MO"}, AppLanguage::traditionalChinese},
                      SystemRow{"singapore_skipped", {"zh-SG", "zh-TW"}, AppLanguage::traditionalChinese},
                      SystemRow{"case_sensitive", {"ZH-cn", "EN-us"}, AppLanguage::english},
                      SystemRow{"british_english_first", {"en-GB", "zh-CN"}, AppLanguage::english},
                      SystemRow{"english_then_chinese", {"de", "en", "zh-Hans"}, AppLanguage::english}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppLanguageTest, RawValuesAreExactNames) {
  // These texts are what the settings file holds. If one changed, choices already stored under it
  // would no longer be recognised, and the system language would apply instead.
  EXPECT_EQ(AppLanguage(AppLanguage::simplifiedChinese).rawValue(), QStringLiteral("简体中文"));
  EXPECT_EQ(AppLanguage(AppLanguage::traditionalChinese).rawValue(), QStringLiteral("繁体中文"));
  EXPECT_EQ(AppLanguage(AppLanguage::english).rawValue(), QStringLiteral("English"));
  for (const auto language : AppLanguage::allCases) EXPECT_EQ(AppLanguage::fromRawValue(language.rawValue()), language);
  // No trimming takes place: one trailing space makes the text unknown.
  EXPECT_EQ(AppLanguage::fromRawValue(QStringLiteral("English ")), std::nullopt);
  EXPECT_EQ(AppLanguage::fromRawValue(QStringLiteral("繁體中文")),
            std::nullopt);  // traditional spelling is not the raw value
  EXPECT_EQ(AppLanguage(AppLanguage::traditionalChinese).resourceDirectory(), QStringLiteral("zh-Hant"));
}

class StoredLanguage : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("defaults.ini"))};
};

TEST_F(StoredLanguage, StoredRawValueWinsElseSystem) {
  const QStringList system{"zh-TW"};
  EXPECT_EQ(AppLanguage::current(settings, system), AppLanguage::traditionalChinese);
  // An unrecognised stored text counts as no choice at all, so the result is the system's
  // language, not English.
  settings.setText(AppSettings::Key::appLanguage, QStringLiteral("English "));
  EXPECT_EQ(AppLanguage::current(settings, system), AppLanguage::traditionalChinese);
  settings.setText(AppSettings::Key::appLanguage, QStringLiteral("简体中文"));
  EXPECT_EQ(AppLanguage::current(settings, system), AppLanguage::simplifiedChinese);
}

TEST_F(StoredLanguage, ModelStoresEveryAssignmentAndNextModelStartsThere) {
  SettingsViewModel model(settings, {"zh-Hans"});
  EXPECT_EQ(model.currentLanguage(), AppLanguage::simplifiedChinese);
  EXPECT_FALSE(settings.contains(AppSettings::Key::appLanguage));  // the initial choice is not stored

  QSignalSpy changed(&model, &SettingsViewModel::currentLanguageChanged);
  // Assigning the language already in use still stores it, which turns a guess from the system
  // list into a lasting choice. The signal stays silent because the value did not change.
  model.setCurrentLanguage(AppLanguage::simplifiedChinese);
  EXPECT_EQ(settings.text(AppSettings::Key::appLanguage), QStringLiteral("简体中文"));
  EXPECT_EQ(changed.count(), 0);

  model.setCurrentLanguage(AppLanguage::english);
  EXPECT_EQ(settings.text(AppSettings::Key::appLanguage), QStringLiteral("English"));
  EXPECT_EQ(changed.count(), 1);
  // The system list asks for simplified Chinese, so English can only come from the store.
  EXPECT_EQ(AppLanguage::current(settings, {"zh-Hans"}), AppLanguage::english);

  // Stands for the next start, with a different system language that must not override the stored
  // one.
  SettingsViewModel next(settings, {"zh-TW"});
  EXPECT_EQ(next.currentLanguage(), AppLanguage::english);
  EXPECT_EQ(next.supportedLanguages(),
            (QVariantList{AppLanguage::simplifiedChinese, AppLanguage::traditionalChinese, AppLanguage::english}));
  EXPECT_EQ(next.appDisplayName(), QStringLiteral("Tivolan"));
  // Only the prefix is checked, so the test need not change with each new version.
  EXPECT_TRUE(next.appVersion().startsWith(u'v'));
}

// An input of nullopt means that no version is known, which is not the same as an empty text.
struct VersionRow {
  const char* name;
  std::optional<QString> input;
  const char* shortVersion;
  const char* numeric;
};
void PrintTo(const VersionRow& row, std::ostream* os) { *os << row.name; }

class AppVersionRows : public ::testing::TestWithParam<VersionRow> {};

TEST_P(AppVersionRows, FormatsBothNumbers) {
  EXPECT_EQ(AppVersion::shortVersion(GetParam().input), QString::fromUtf8(GetParam().shortVersion));
  EXPECT_EQ(AppVersion::numeric(GetParam().input), QString::fromUtf8(GetParam().numeric));
}

// A missing version falls back to "v1.0", while an empty one yields a bare "v". The numeric form
// needs digits throughout: "245" stays "245", but "12b" becomes "0" rather than "12", and so does
// anything with a dot.
INSTANTIATE_TEST_SUITE_P(Rows, AppVersionRows,
                         ::testing::Values(VersionRow{"dotted", QStringLiteral("2.4.1"), "v2.4.1", "0"},
                                           VersionRow{"digits", QStringLiteral("245"), "v245", "245"},
                                           VersionRow{"missing", std::nullopt, "v1.0", "0"},
                                           VersionRow{"empty", QString(), "v", "0"},
                                           VersionRow{"trailing_letter", QStringLiteral("12b"), "v12b", "0"},
                                           VersionRow{"two_parts", QStringLiteral("1.2"), "v1.2", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
