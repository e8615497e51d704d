/*
 * Checks the app's texts from both ends: the keys that the source code names, and the texts that
 * the .ts files and the compiled translations hold for them. One set of helpers scans the source
 * tree for keys and another parses the .ts files into maps by id; the tests then compare the two
 * for each row of kLanguages. The remaining tests go through AppTranslator and look at what
 * qtTrId, live QML and the font engine give back. Installed translators and the application font
 * are shared by the whole process, so a test that reads texts first applies the language it needs.
 */
#include "API/AppLanguage.h"
#include "App/AppTranslator.h"
#include "Design/HanFont.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>

namespace {

struct LanguageRow {
  const char* name;
  AppLanguage::Value language;
  const char* tsFile;  // every area's file of the language, merged as the build merges them
  const char* languageTitle;
};

// The first row also serves as the reference for the key comparison in
// EveryKeyHasATextInEveryLanguage.
const LanguageRow kLanguages[] = {
    {"zh_Hans", AppLanguage::simplifiedChinese, "*_zh_Hans.ts", "语言"},
    {"zh_Hant", AppLanguage::traditionalChinese, "*_zh_Hant.ts", "語言"},
    {"en", AppLanguage::english, "*_en.ts", "Language"},
};

// id -> translation of one .ts file.
QMap<QString, QString> readTs(const QString& path) {
  QFile file(path);
  // A file that cannot be opened or parsed gives an empty map, not a failure here; its keys then
  // turn up as absent in the tests that read the merged map.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QDomDocument doc;
  if (!doc.setContent(&file)) return {};
  QMap<QString, QString> messages;
  const auto nodes = doc.elementsByTagName(QStringLiteral("message"));
  for (int i = 0; i < nodes.size(); ++i) {
    const auto message = nodes.at(i).toElement();
    const auto translation = message.firstChildElement(QStringLiteral("translation"));
    // An unfinished message keeps its id but gets an empty text. The id still counts when key sets
    // are compared, while the checks for blank texts reject it.
    messages.insert(message.attribute(QStringLiteral("id")),
                    translation.attribute(QStringLiteral("type")) == u"unfinished" ? QString() : translation.text());
  }
  return messages;
}

// id -> engineering source text of one .ts file.
QMap<QString, QString> readTsSources(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QDomDocument doc;
  if (!doc.setContent(&file)) return {};
  QMap<QString, QString> sources;
  const auto nodes = doc.elementsByTagName(QStringLiteral("message"));
  for (int i = 0; i < nodes.size(); ++i) {
    const auto message = nodes.at(i).toElement();
    sources.insert(message.attribute(QStringLiteral("id")), message.firstChildElement(QStringLiteral("source")).text());
  }
  return sources;
}

// The messages of every area's .ts file of one language, as the build merges them.
template <class Reader>
QMap<QString, QString> readLanguage(const QDir& i18n, const char* pattern, Reader read) {
  QMap<QString, QString> merged;
  // The pattern selects one language, so "*_en.ts" picks every area's English file. Sorting by
  // name fixes the merge order: if two files hold the same id, the text from the later name
  // replaces the earlier one. No match leaves the map empty, which callers that loop over it must
  // rule out themselves.
  for (const QString& name : i18n.entryList({QString::fromLatin1(pattern)}, QDir::Files, QDir::Name)) {
    merged.insert(read(i18n.filePath(name)));
  }
  return merged;
}

// Calls whose first argument is a localization key (or a choice between keys).
const char* const kKeyCalls[] = {"qtTrId",         "qsTrId",         "QT_TRID_NOOP",
                                 "QT_TRID_N_NOOP", "NodeText::text", "NodeText::format"};

// The string literals of the first argument of every key call in one source text.
QStringList keysInSource(const QString& source) {
  // A plain text scan, not a parser: it finds each call name, then walks to the end of the first
  // argument and collects the literals on the way, at any nesting depth. The result follows the
  // order of kKeyCalls first and the position in the text second, and it may hold a key more than
  // once.
  QStringList keys;
  for (const char* call : kKeyCalls) {
    // With the parenthesis as part of the search text, the argument starts right after the match,
    // and a longer name that merely begins like a call does not match.
    const QString name = QString::fromLatin1(call) + QLatin1Char('(');
    for (qsizetype at = source.indexOf(name); at >= 0; at = source.indexOf(name, at + 1)) {
      // The colon rejects foreign qualified calls such as Other::qsTrId. NodeText::text still
      // matches because its qualifier belongs to the searched name, so the character tested is the
      // one before NodeText.
      if (at > 0 && (source.at(at - 1).isLetterOrNumber() || source.at(at - 1) == u'_' || source.at(at - 1) == u':'))
        continue;  // part of a longer name
      int depth = 0;
      for (qsizetype i = at + name.size(); i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == u'"') {
          QString literal;
          // Stops on the closing quote, which the outer loop then steps over. Parentheses and
          // commas inside a literal therefore never reach the depth count.
          for (++i; i < source.size() && source.at(i) != u'"'; ++i) {
            // Skips the backslash and takes the next character as it stands, so an escaped quote
            // becomes part of the key instead of ending it.
            if (source.at(i) == u'\\' && i + 1 < source.size()) ++i;
            literal += source.at(i);
          }
          keys << literal;
        } else if (c == u'(') {
          ++depth;
        } else if (c == u')' || (c == u',' && depth == 0)) {
          // Tested before the decrement, so the call's own closing parenthesis ends the walk. In
          // qtTrId(pick("k1", "k2")) the inner parenthesis raises depth to 1, the comma is passed
          // over, both literals are taken, the next parenthesis returns to 0 and the last one
          // stops. A comma gets here only at depth 0, so it never lowers the depth.
          if (depth == 0) break;
          --depth;
        }
      }
    }
  }
  return keys;
}

// Keys put together at run time: a prefix and the names of a table in one source file.
struct KeyFamily {
  const char* file;  // under Tivolan/
  const char* prefix;
  const char* namePattern;  // its first group captures one name
  int count;                // how many names the table holds
};

// The name pattern contains a parenthesis followed by a quote, which would end a raw string
// without the src delimiter. Its \s* also spans line breaks, so the return may stand on the line
// below its case.
const KeyFamily kKeyFamilies[] = {
    {"Connection/Socks5TestError.cpp", "socks5.", R"src(case [\w:]+:\s*return \{"(\w+)")src", 15},
};

// key -> the source files (relative to Tivolan/) that use it.
QMap<QString, QStringList> keysUsedInCode() {
  const QDir root(QStringLiteral(TIVOLAN_SOURCE_DIR));
  QMap<QString, QStringList> used;
  QDirIterator it(root.path(),
                  {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.js")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    // A file is listed once per use, so it can appear repeatedly under one key. The list only
    // serves the failure messages.
    for (const auto& key : keysInSource(QString::fromUtf8(file.readAll()))) used[key] << root.relativeFilePath(path);
  }
  // keysInSource sees only literals inside a key call, so keys joined at run time need this second
  // pass. A captured name veskStartFailed, for example, is recorded as socks5.veskStartFailed.
  for (const auto& family : kKeyFamilies) {
    QFile file(root.filePath(QString::fromLatin1(family.file)));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QRegularExpression pattern(QString::fromLatin1(family.namePattern));
    auto matches = pattern.globalMatch(QString::fromUtf8(file.readAll()));
    while (matches.hasNext())
      used[QString::fromLatin1(family.prefix) + matches.next().captured(1)] << QString::fromLatin1(family.file);
  }
  return used;
}

struct ScanRow {
  const char* name;
  const char* source;
  QStringList keys;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of ScanRow.
// It makes failures print the row's name instead of the raw bytes of the struct.
void PrintTo(const ScanRow& row, std::ostream* os) { *os << row.name; }

class KeyScan : public ::testing::TestWithParam<ScanRow> {};

TEST_P(KeyScan, FindsTheKeysOfTheFirstArgument) {
  // Compares whole lists, so order and repeats count as well as the keys themselves.
  EXPECT_EQ(keysInSource(QString::fromUtf8(GetParam().source)), GetParam().keys);
}

// The row names become part of the test names, which GoogleTest limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Sources, KeyScan,
    ::testing::Values(
        ScanRow{"qml_call_with_arg", R"src(text: qsTrId("about.version").arg(root.version))src", {"about.version"}},
        ScanRow{"qml_ternary",
                R"src(x ? qsTrId("nodes.collapse") : qsTrId("nodes.more"))src",
                {"nodes.collapse", "nodes.more"}},
        ScanRow{"noop_in_table", R"src({"bad_code", QT_TRID_NOOP("apiError.bad_code")},)src", {"apiError.bad_code"}},
        ScanRow{"choice_in_first_argument",
                R"src(NodeText::format(stale(now) ? "node.latencyStaleFormat" : "node.latencyFormat", ms("x")))src",
                {"node.latencyStaleFormat", "node.latencyFormat"}},
        ScanRow{"key_with_spaces", R"src(fill(qtTrId("%lld ms"), value))src", {"%lld ms"}},
        ScanRow{"escaped_quote", R"src(qtTrId("a\"b"))src", {"a\"b"}},
        ScanRow{"computed_key", R"src(qtTrId(key.constData()))src", {}},
        ScanRow{"longer_name", R"src(myqtTrId("not.a.key"); Other::qsTrId("nor.this"))src", {}},
        ScanRow{"nested_call_literal_after_comma", R"src(qtTrId(pick("k1", "k2")))src", {"k1", "k2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TranslationTest, TheCodeScanFindsEveryKindOfKeyUse) {
  const auto used = keysUsedInCode();
  // One key of each way the code names keys: a missing one means the scan lost track of the code.
  for (const char* key : {"apiError.too_many_requests", "nodes.collapse", "node.latencyStaleFormat", "node.pingPending",
                          "%lld ms", "route.autoRegion", "socks5.veskStartFailed", "socks5.emptyHTTPResponse"}) {
    EXPECT_TRUE(used.contains(QString::fromUtf8(key))) << key;
  }
  for (const auto& family : kKeyFamilies) {
    const auto prefix = QString::fromLatin1(family.prefix);
    // Counts distinct map keys, so a name repeated in the table counts once, and a literal key
    // with the same prefix elsewhere in the code counts too. Adding a name to the table means
    // raising the family's count.
    const auto names =
        std::count_if(used.keyBegin(), used.keyEnd(), [&](const QString& key) { return key.startsWith(prefix); });
    EXPECT_EQ(names, family.count) << family.file;
  }
}

TEST(TranslationTest, EveryKeyUsedInCodeHasATextInEveryLanguage) {
  const QDir i18n(QStringLiteral(TIVOLAN_I18N_DIR));
  const auto used = keysUsedInCode();
  // With no keys the loops below would pass without checking anything.
  ASSERT_FALSE(used.isEmpty());
  for (const auto& row : kLanguages) {
    SCOPED_TRACE(row.tsFile);
    const auto messages = readLanguage(i18n, row.tsFile, readTs);
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
      // value() gives an empty string for an unknown key, so this one check covers absent,
      // unfinished and blank texts.
      EXPECT_FALSE(messages.value(it.key()).trimmed().isEmpty())
          << "no text for \"" << it.key().toStdString() << "\", used in " << it.value().join(u',').toStdString();
    }
  }
}

// Unlike the check on the .ts files, this one asks the translations that AppTranslator loads, so
// it also notices a text that was lost on the way into the compiled file.
TEST(TranslationTest, EveryKeyUsedInCodeResolvesInEachCompiledLanguage) {
  const auto used = keysUsedInCode();
  ASSERT_FALSE(used.isEmpty());
  AppTranslator translator;
  for (const auto& row : kLanguages) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(translator.apply(AppLanguage(row.language)));
    for (const auto& key : used.keys()) {
      // The byte array must outlive the qtTrId call, which is handed a bare pointer into it.
      const QByteArray id = key.toUtf8();
      const QString text = qtTrId(id.constData());
      // A text equal to its key is what a missing translation looks like.
      EXPECT_TRUE(!text.trimmed().isEmpty() && text != key) << key.toStdString();
    }
  }
}

// The %1, %2 … markers of a text, in order of appearance.
QStringList placeholders(const QString& text) {
  // The optional L asks QString::arg for localized digits. It is matched here and then dropped, so
  // %L1 and %1 count as the same marker.
  static const QRegularExpression marker(QStringLiteral("%L?\\d+"));
  QStringList found;
  auto matches = marker.globalMatch(text);
  while (matches.hasNext()) found << matches.next().captured().remove(u'L');
  // Sorting lets a translation move its markers: "%2 of %1" and "%1: %2" both give %1, %2. Repeats
  // are kept, so a marker used twice in the source must appear twice in the text.
  found.sort();
  return found;
}

TEST(TranslationTest, EveryTextKeepsThePlaceholdersOfItsSource) {
  const QDir i18n(QStringLiteral(TIVOLAN_I18N_DIR));
  for (const auto& row : kLanguages) {
    SCOPED_TRACE(row.tsFile);
    const auto sources = readLanguage(i18n, row.tsFile, readTsSources);
    const auto messages = readLanguage(i18n, row.tsFile, readTs);
    ASSERT_FALSE(sources.isEmpty());
    for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
      // An unfinished text reads as empty, so it fails here as well when its source has a marker.
      EXPECT_EQ(placeholders(it.value()), placeholders(sources.value(it.key()))) << it.key().toStdString();
    }
  }
}

TEST(TranslationTest, EveryKeyHasATextInEveryLanguage) {
  const QDir i18n(QStringLiteral(TIVOLAN_I18N_DIR));
  const auto reference = readLanguage(i18n, kLanguages[0].tsFile, readTs);
  ASSERT_FALSE(reference.isEmpty());
  for (const auto& row : kLanguages) {
    SCOPED_TRACE(row.tsFile);
    const auto messages = readLanguage(i18n, row.tsFile, readTs);
    // QMap returns its keys sorted, so comparing the lists compares the key sets. This also covers
    // keys that no source file uses, which the scan-based tests cannot see.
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
  // The loop ends with English active. After the failed load the title shows its key, not
  // "Language", so a failed applyFile must also take the former translation out of use.
  EXPECT_FALSE(translator.applyFile(QStringLiteral(":/i18n/missing.qm")));
  EXPECT_EQ(qtTrId("settings.language.title"), QStringLiteral("settings.language.title"));
}

TEST(TranslationTest, SwitchingLanguageRetranslatesLiveQml) {
  // Declared first so that it is destroyed last, after the translator that holds its address and
  // the object created from it.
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

  // The object is not created again, so its title can change only if the live binding is evaluated
  // anew.
  translator.apply(AppLanguage::traditionalChinese);
  EXPECT_EQ(object->property("title").toString(), QStringLiteral("語言"));
  translator.apply(AppLanguage::simplifiedChinese);
  EXPECT_EQ(object->property("title").toString(), QStringLiteral("语言"));
  EXPECT_EQ(object->property("missing").toString(), QStringLiteral("missing.key"));
}

// Qt's own words (its file dialog's labels, its standard buttons) follow the app's language, beside
// the app's texts; English gives them back as Qt writes them.
TEST(TranslationTest, QtsOwnDialogWordsFollowTheLanguage) {
  AppTranslator translator;
  const struct {
    AppLanguage::Value language;
    const char* fileName;
    const char* filter;
    const char* cancel;
  } rows[] = {
      {AppLanguage::simplifiedChinese, "文件名", "筛选", "取消"},
      {AppLanguage::traditionalChinese, "檔案名稱", "篩選", "取消"},
      {AppLanguage::english, "File name", "Filter", "Cancel"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(AppLanguage(row.language).resourceDirectory().toStdString());
    ASSERT_TRUE(translator.apply(row.language));
    // These lookups go by context and source text rather than by id, and return the source text
    // when no translation is found. That is why the English row expects Qt's own wording.
    EXPECT_EQ(QCoreApplication::translate("FileDialog", "File name"), QString::fromUtf8(row.fileName));
    EXPECT_EQ(QCoreApplication::translate("FileDialog", "Filter"), QString::fromUtf8(row.filter));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(row.cancel));
    EXPECT_NE(qtTrId("settings.language.title"), QStringLiteral("settings.language.title")) << "the app's texts too";
  }
}

// The face that draws `text` with the application font at `pixelSize`.
QString faceOf(const QString& text, int pixelSize) {
  // Lays the text out and asks the glyph run which face was really used. The QFont itself would
  // only name the requested family, not the fallback chosen for Han characters.
  QFont font = QGuiApplication::font();
  font.setPixelSize(pixelSize);
  QTextLayout layout(text, font);
  layout.beginLayout();
  // Glyph runs come from laid-out lines, so without a line there would be none.
  layout.createLine();
  layout.endLayout();
  const auto runs = layout.glyphRuns();
  // Only the first run is looked at, so the text should stay within one script. No runs gives an
  // empty name.
  return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

// Under a non-Chinese system locale (as in this test) fontconfig's first CJK face is the Japanese
// one. Each row draws at a size of its own: Qt keeps the fallback faces of a size once used.
TEST(TranslationTest, HanTextTakesTheGlyphFormsOfTheLanguageAndLatinTextKeepsItsFace) {
  const QStringList installed = QFontDatabase::families();
  if (!installed.contains(QString::fromLatin1(HanFont::simplifiedFamily)) ||
      !installed.contains(QString::fromLatin1(HanFont::traditionalFamily))) {
    GTEST_SKIP() << "the Chinese Noto CJK faces are not installed";
  }
  // The application font outlives this test, so it is put back at the end. The loop uses EXPECT
  // rather than ASSERT so that a mismatch still reaches that line.
  const QFont before = QGuiApplication::font();
  const std::string latinFace = faceOf(QStringLiteral("Ag"), 13).toStdString();
  struct Row {
    const char* name;
    AppLanguage::Value language;
    const char* face;
  };
  const Row rows[] = {
      {"traditional", AppLanguage::traditionalChinese, HanFont::traditionalFamily},
      {"simplified", AppLanguage::simplifiedChinese, HanFont::simplifiedFamily},
      {"english: place names are Simplified", AppLanguage::english, HanFont::simplifiedFamily},
  };
  AppTranslator translator;
  int pixelSize = 31;
  for (const Row& row : rows) {
    translator.apply(row.language);
    // Raised before drawing, so the rows use 32, 33 and 34, none of them the 13 used for the Latin
    // reference.
    ++pixelSize;
    // The regional Han fonts draw this one code point differently, so the chosen face matters to
    // the reader.
    EXPECT_EQ(faceOf(QStringLiteral("直"), pixelSize).toStdString(), row.face) << row.name;
    EXPECT_EQ(faceOf(QStringLiteral("Ag"), pixelSize).toStdString(), latinFace) << row.name;
  }
  QGuiApplication::setFont(before);
}

}  // namespace
