#include "API/AppLanguage.h"
#include "App/AppTranslator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

struct LanguageRow {
  const char* name;
  AppLanguage::Value language;
  const char* tsFile;
  const char* languageTitle;
};

const LanguageRow kLanguages[] = {
    {"zh_Hans", AppLanguage::simplifiedChinese, "tivolan_zh_Hans.ts", "语言"},
    {"zh_Hant", AppLanguage::traditionalChinese, "tivolan_zh_Hant.ts", "語言"},
    {"en", AppLanguage::english, "tivolan_en.ts", "Language"},
};

// id -> translation of one .ts file.
QMap<QString, QString> readTs(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QDomDocument doc;
  if (!doc.setContent(&file)) return {};
  QMap<QString, QString> messages;
  const auto nodes = doc.elementsByTagName(QStringLiteral("message"));
  for (int i = 0; i < nodes.size(); ++i) {
    const auto message = nodes.at(i).toElement();
    const auto translation = message.firstChildElement(QStringLiteral("translation"));
    messages.insert(message.attribute(QStringLiteral("id")),
                    translation.attribute(QStringLiteral("type")) == u"unfinished" ? QString() : translation.text());
  }
  return messages;
}

TEST(TranslationTest, EveryKeyHasATextInEveryLanguage) {
  const QDir i18n(QStringLiteral(TIVOLAN_I18N_DIR));
  const auto reference = readTs(i18n.filePath(QString::fromLatin1(kLanguages[0].tsFile)));
  ASSERT_FALSE(reference.isEmpty());
  for (const auto& row : kLanguages) {
    SCOPED_TRACE(row.tsFile);
    const auto messages = readTs(i18n.filePath(QString::fromLatin1(row.tsFile)));
    EXPECT_EQ(messages.keys(), reference.keys());
    for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
      EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
    }
  }
}

TEST(TranslationTest, EachLanguageResolvesKeysAndShowsMissingKeysAsIs) {
  AppTranslator translator;
  for (const auto& row : kLanguages) {
    SCOPED_TRACE(row.name);
    const AppLanguage language(row.language);
    ASSERT_FALSE(language.bundle().isEmpty());
    ASSERT_TRUE(translator.apply(language));
    EXPECT_EQ(qtTrId("settings.language.title"), QString::fromUtf8(row.languageTitle));
    EXPECT_EQ(qtTrId("no.such.key"), QStringLiteral("no.such.key"));
  }
  EXPECT_FALSE(translator.applyFile(QStringLiteral(":/i18n/missing.qm")));
  EXPECT_EQ(qtTrId("settings.language.title"), QStringLiteral("settings.language.title"));
}

TEST(TranslationTest, SwitchingLanguageRetranslatesLiveQml) {
  QQmlEngine engine;
  AppTranslator translator(&engine);
  translator.apply(AppLanguage::english);
  QQmlComponent component(&engine);
  component.setData(R"(import QtQml
QtObject { property string title: qsTrId("settings.language.title"); property string missing: qsTrId("missing.key") })",
                    QUrl());
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  EXPECT_EQ(object->property("title").toString(), QStringLiteral("Language"));

  translator.apply(AppLanguage::traditionalChinese);
  EXPECT_EQ(object->property("title").toString(), QStringLiteral("語言"));
  translator.apply(AppLanguage::simplifiedChinese);
  EXPECT_EQ(object->property("title").toString(), QStringLiteral("语言"));
  EXPECT_EQ(object->property("missing").toString(), QStringLiteral("missing.key"));
}

}  // namespace
