/*
 * Checks the typed settings store against a real file: defaults, values of each type across
 * restarts, unreadable files, failed saves, logout and the move of an old invite code. Most tests
 * write through one store, then call reopen() and read through a second one on the same path, so
 * that what is compared has been through a save. The table of key specifications is the shared
 * reference, since it gives each key its name and says whether logout clears it.
 */
#include "API/AppSettings.h"

#include "support/DrainMainQueue.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

using Key = AppSettings::Key;

class AppSettingsTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath(QStringLiteral("defaults.ini")); }
  // Held by pointer so that reopen() can replace the store in the middle of a test.
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(path());

  // A new store on the same file, as the next run of the app would see it.
  AppSettings& reopen() {
    // The new store is built before the assignment destroys the old one, so the old one's changes
    // have to be written first.
    settings->sync();
    // Destroys the previous store: a reference from an earlier reopen() is no longer valid after
    // this.
    settings = std::make_unique<AppSettings>(path());
    return *settings;
  }
};

TEST_F(AppSettingsTest, TableMatchesTheKnownKeys) {
  QSet<QString> names;
  for (const auto& spec : AppSettings::table()) {
    // The length is passed along because the name is given as a pointer and a size, with no
    // promise of a terminating zero.
    const auto name = QString::fromUtf8(spec.name.data(), static_cast<qsizetype>(spec.name.size()));
    EXPECT_FALSE(names.contains(name)) << name.toStdString();
    names.insert(name);
    // Compares addresses: the lookup must return the table's own row. A key listed twice would
    // fail here for one of its rows.
    EXPECT_EQ(&AppSettings::spec(spec.key), &spec);
  }
  // Adding or removing a key means changing this number, and the set below if logout clears it.
  EXPECT_EQ(names.size(), 20);
  const QSet<QString> clearedAtLogout{"node.latency.cache", "node.recent",         "node.list.cache",
                                      "node.selected",      "node.smartRecommend", "auth.hasPassword",
                                      "auth.loginMethod",   "invite.pendingCode"};
  QSet<QString> flagged;
  for (const auto& spec : AppSettings::table()) {
    if (spec.clearedAtLogout)
      flagged.insert(QString::fromUtf8(spec.name.data(), static_cast<qsizetype>(spec.name.size())));
  }
  // Set equality works both ways: a flag that is missing and one too many both fail.
  EXPECT_EQ(flagged, clearedAtLogout);
}

TEST_F(AppSettingsTest, FreshInstallReadsDefaults) {
  EXPECT_TRUE(settings->boolValue(Key::nodeSmartRecommend));
  EXPECT_FALSE(settings->boolValue(Key::hasAgreedPrivacy));
  EXPECT_FALSE(settings->boolValue(Key::analyticsEnabled));
  EXPECT_FALSE(settings->boolValue(Key::authHasPassword));
  // The same key reads true two lines of checks earlier: boolValue() fills in the default,
  // optionalBool() tells whether a value is stored.
  EXPECT_EQ(settings->optionalBool(Key::nodeSmartRecommend), std::nullopt);
  EXPECT_EQ(settings->text(Key::appLanguage), std::nullopt);
  EXPECT_EQ(settings->data(Key::nodeListCache), std::nullopt);
  EXPECT_TRUE(settings->textList(Key::nodeRecent).isEmpty());
  EXPECT_EQ(settings->number(Key::cloudPhoneAreaCodesFetchedAt), std::nullopt);
  // Reading defaults must not create the file.
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(AppSettingsTest, BooleansKeepTheirTypeAcrossRuns) {
  settings->setBool(Key::hasAgreedPrivacy, true);
  settings->setBool(Key::nodeSmartRecommend, false);
  auto& next = reopen();
  EXPECT_EQ(next.optionalBool(Key::hasAgreedPrivacy), true);
  // The default of this key is true, so a stored false has to stay distinct from "not stored".
  EXPECT_EQ(next.optionalBool(Key::nodeSmartRecommend), false);
  EXPECT_FALSE(next.boolValue(Key::nodeSmartRecommend));
}

TEST_F(AppSettingsTest, TextsThatLookLikeOtherTypesStayTexts) {
  // Each text could be taken for something else on the way back: a Boolean, a missing value, a
  // number, a list split at the comma, or the notation QSettings uses for byte arrays. The last
  // one would lose its spaces if it were trimmed.
  const QStringList texts{"true", "", "123", "1.5", "a,b", "@ByteArray(x)", "简体中文", " spaced "};
  for (const auto& value : texts) {
    SCOPED_TRACE(value.toStdString());
    settings->setText(Key::nodeSelected, value);
    EXPECT_EQ(reopen().text(Key::nodeSelected), value);
  }
}

TEST_F(AppSettingsTest, NumbersKeepTheirValueAcrossRuns) {
  // 4294967296 is 2^32, one more than 32 bits can hold, and 1712345678.25 needs more digits than a
  // short default format gives. All five are exact in binary, so they can be compared for
  // equality.
  for (const double value : {0.0, 1.5, -3.0, 1712345678.25, 4294967296.0}) {
    SCOPED_TRACE(value);
    settings->setNumber(Key::cloudPhoneAreaCodesFetchedAt, value);
    EXPECT_EQ(reopen().number(Key::cloudPhoneAreaCodesFetchedAt), value);
  }
}

TEST_F(AppSettingsTest, TextListsOfAnyLengthKeepTheirShape) {
  // Short lists are the hard ones in an INI file: a single entry can come back as a plain text,
  // "a,b" must stay one entry, and a list holding one empty text must not turn into an empty list.
  const QList<QStringList> lists{{}, {"1.2.3.4:443"}, {"a,b"}, {"[::1]:8443", "10.0.0.1:80"}, {""}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.join('|').toStdString());
    settings->setTextList(Key::nodeRecent, list);
    EXPECT_EQ(reopen().textList(Key::nodeRecent), list);
  }
}

TEST_F(AppSettingsTest, DataIsKeptByteForByte) {
  // The length is given because of the zero byte inside: without it the array would end after 22
  // of the 27 bytes.
  const QByteArray json = QByteArray("{\"a\":[1,2],\"z\":\"\xe4\xb8\xad\"}\n\0tail", 27);
  settings->setData(Key::nodeListCache, json);
  EXPECT_EQ(reopen().data(Key::nodeListCache), json);
}

TEST_F(AppSettingsTest, HandWrittenIniTextsAreReadWithTheDeclaredType) {
  {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Values in an INI file are plain text, so it is the getter called for a key that decides how
    // "true" or "12.5" is understood.
    file.write(
        "[General]\nhasAgreedPrivacy=true\nanalytics.enabled=yes\ncloud.phoneAreaCodes.fetchedAt=12.5\n"
        "node.smartRecommend=false\n");
  }
  auto& fromFile = reopen();
  EXPECT_TRUE(fromFile.boolValue(Key::hasAgreedPrivacy));
  EXPECT_EQ(fromFile.optionalBool(Key::analyticsEnabled), std::nullopt);  // not a Boolean: default applies
  EXPECT_FALSE(fromFile.boolValue(Key::analyticsEnabled));
  EXPECT_FALSE(fromFile.boolValue(Key::nodeSmartRecommend));
  EXPECT_EQ(fromFile.number(Key::cloudPhoneAreaCodesFetchedAt), 12.5);
}

// A settings file that cannot be read reads as empty: the person is signed out and asked for
// consent again, so one line says which file was ignored. A readable file says nothing.
TEST_F(AppSettingsTest, AnUnreadableFileIsNamedInOneLine) {
  settings->setBool(Key::hasAgreedPrivacy, true);
  {
    const LogCapture log;
    reopen();
    EXPECT_TRUE(log.linesContaining(path()).isEmpty());
  }
  // The old store goes first, so it cannot write its values over the noise that follows.
  settings.reset();
  {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray noise(4096, '\0');
    // Noise that is the same in every run: the first byte is 13, the second (7919 + 13) % 256 =
    // 252.
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 256);
    file.write(noise);
  }
  const LogCapture log;
  // The capture above is already running, since the line may be written as soon as the store opens
  // the file.
  settings = std::make_unique<AppSettings>(path());
  EXPECT_FALSE(settings->boolValue(Key::hasAgreedPrivacy));
  const QStringList lines = log.linesContaining(path());
  ASSERT_EQ(lines.size(), 1) << log.lines().join('\n').toStdString();
  EXPECT_TRUE(lines[0].contains("is not in the settings format")) << lines[0].toStdString();
}

// A save that fails (a full disk, a folder that cannot be written) would lose what the person set
// at the next start: one line names the file and the reason, and the person is told once, whether
// the save came on its own after a change or was asked for.
TEST_F(AppSettingsTest, AFailedSaveIsNamedInOneLineAndToldOnce) {
  const struct {
    const char* name;
    const char* file;    // below the test's folder
    const char* reason;  // part of the line
    rlim_t fileSizeLimit;
  } rows[] = {
      // Qt reports no error for this one: the disk filled up during the save and the file was cut.
      {"a disk that fills up", "fills/defaults.ini", "the file was cut short", 512},
      {"a folder that is a file", "blocker/defaults.ini", "the file or its folder cannot be written", RLIM_INFINITY},
  };
  // An ordinary file where the second row needs a folder, so the settings file below it cannot be
  // created.
  QFile blocker(dir.filePath(QStringLiteral("blocker")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QString file = dir.filePath(QString::fromLatin1(row.file));
    auto store = std::make_unique<AppSettings>(file);
    int told = 0;
    store->setSaveFailureHandler([&told] { ++told; });
    const LogCapture log;
    {
      // Ends with this block, so the checks that follow run without the limit. RLIM_INFINITY in
      // the second row means that no limit applies.
      const FileSizeLimit limit(row.fileSizeLimit);
      store->setText(Key::appLanguage, QStringLiteral("English"));
      // 4096 bytes cannot fit under the 512-byte limit of the first row.
      store->setData(Key::nodeListCache, QByteArray(4096, 'x'));
      drainMainQueue();  // QSettings saves on its own after a change
      EXPECT_EQ(told, 1);
      // Another change and another save that fails, this time on request. The count must stay at
      // one.
      store->remove(Key::appLanguage);  // a sign-out's removal
      store->sync();
    }
    EXPECT_EQ(told, 1) << "told once";
    const QStringList lines = log.linesContaining(QStringLiteral("could not be saved"));
    ASSERT_EQ(lines.size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(file)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("could not be saved"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromLatin1(row.reason))) << lines[0].toStdString();
  }

  // What was set is written whole as the store goes, once the disk has room again.
  const QString filled = dir.filePath(QStringLiteral("fills/defaults.ini"));
  {
    // The nesting matters: the limit is lifted at the end of the inner block, and the store is
    // destroyed after it, when the file can be written in full.
    AppSettings store(filled);
    {
      const FileSizeLimit full(512);
      store.setText(Key::appLanguage, QStringLiteral("English"));
      store.setData(Key::nodeListCache, QByteArray(4096, 'x'));
      store.sync();
    }
  }
  const AppSettings next(filled);
  EXPECT_EQ(next.text(Key::appLanguage), QStringLiteral("English"));
  EXPECT_EQ(next.data(Key::nodeListCache), QByteArray(4096, 'x'));
}

TEST_F(AppSettingsTest, PrefixKeysTakeTheAccountSuffix) {
  // The last argument is added to the key, giving each account a value of its own.
  settings->setNumber(Key::shareReportLastWeekAnchor, 100, QStringLiteral("u1"));
  settings->setNumber(Key::shareReportLastWeekAnchor, 200, QStringLiteral("u2"));
  auto& next = reopen();
  EXPECT_EQ(next.number(Key::shareReportLastWeekAnchor, QStringLiteral("u1")), 100);
  EXPECT_EQ(next.number(Key::shareReportLastWeekAnchor, QStringLiteral("u2")), 200);
  // An account that never stored anything must not see the value of another.
  EXPECT_FALSE(next.contains(Key::shareReportLastWeekAnchor, QStringLiteral("u3")));
}

TEST_F(AppSettingsTest, LogoutClearsExactlyTheSessionKeys) {
  // These first four values belong to the device or outlive the session and must survive. The
  // eight after them are the ones logout clears.
  settings->setText(Key::appLanguage, QStringLiteral("English"));
  settings->setBool(Key::hasAgreedPrivacy, true);
  settings->setText(Key::inviteMyCodeProd, QStringLiteral("ME123"));
  settings->setNumber(Key::shareReportLastWeekAnchor, 5, QStringLiteral("u1"));
  settings->setBool(Key::authHasPassword, true);
  settings->setText(Key::authLoginMethod, QStringLiteral("email"));
  settings->setText(Key::nodeSelected, QStringLiteral("1.2.3.4:443"));
  settings->setData(Key::nodeListCache, "[]");
  settings->setBool(Key::nodeSmartRecommend, false);
  settings->setData(Key::nodeLatencyCache, "{}");
  settings->setTextList(Key::nodeRecent, {"1.2.3.4:443"});
  settings->setText(Key::invitePendingCode, QStringLiteral("FRIEND"));

  settings->clearOnLogout();
  auto& next = reopen();
  for (const auto& spec : AppSettings::table()) {
    if (spec.clearedAtLogout) {
      // Every flagged key was set above, so a missing value here is the work of clearOnLogout().
      EXPECT_FALSE(next.contains(spec.key)) << spec.name;
    }
  }
  // It was stored as false, and with that value gone the default of true is back.
  EXPECT_TRUE(next.boolValue(Key::nodeSmartRecommend));
  EXPECT_EQ(next.text(Key::appLanguage), QStringLiteral("English"));
  EXPECT_TRUE(next.boolValue(Key::hasAgreedPrivacy));
  EXPECT_EQ(next.text(Key::inviteMyCodeProd), QStringLiteral("ME123"));
  EXPECT_EQ(next.number(Key::shareReportLastWeekAnchor, QStringLiteral("u1")), 5);
}

// In the optional fields nullopt means that the key is not there at all, which is not the same as
// an empty text.
struct MoveRow {
  const char* name;
  std::optional<QString> oldCode;
  std::optional<QString> prodCode;
  std::optional<QString> expectedProd;
  bool oldRemains;
};
void PrintTo(const MoveRow& row, std::ostream* os) { *os << row.name; }

class InviteCodeMove : public AppSettingsTest, public ::testing::WithParamInterface<MoveRow> {};

TEST_P(InviteCodeMove, MovesOnlyANonEmptyOldCodeIntoAnEmptySlot) {
  const auto& row = GetParam();
  if (row.oldCode) settings->setText(Key::inviteMyCode, *row.oldCode);
  if (row.prodCode) settings->setText(Key::inviteMyCodeProd, *row.prodCode);
  settings->moveLegacyInviteCode();
  settings->moveLegacyInviteCode();  // a second start changes nothing
  auto& next = reopen();
  EXPECT_EQ(next.text(Key::inviteMyCodeProd), row.expectedProd);
  // The old key goes only when its code was moved, otherwise it is left as it was.
  EXPECT_EQ(next.contains(Key::inviteMyCode), row.oldRemains);
}

// In "old_only" ABC123 changes keys and the old one disappears. In "both" the newer code NEW is
// kept and OLD stays where it is. An empty old code is not moved, so the new key is not created
// for it.
INSTANTIATE_TEST_SUITE_P(
    Rows, InviteCodeMove,
    ::testing::Values(MoveRow{"old_only", QStringLiteral("ABC123"), std::nullopt, QStringLiteral("ABC123"), false},
                      MoveRow{"both", QStringLiteral("OLD"), QStringLiteral("NEW"), QStringLiteral("NEW"), true},
                      MoveRow{"old_empty", QString(), std::nullopt, std::nullopt, true},
                      MoveRow{"nothing", std::nullopt, std::nullopt, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
