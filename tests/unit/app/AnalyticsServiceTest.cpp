/*
 * Follows an analytics event from AnalyticsService to its backend, then checks the local backend
 * and the crash reporter that write to disk. The service tests share one fixture, which puts
 * recording doubles behind the service, so they assert on what it passed on rather than on what it
 * was given. The tests of the local backend and of CrashReporter use temporary folders and read
 * the real files back. In the crash test the order of calls carries the meaning: each reporter
 * opens the same folder and judges the run before it by what that run left there.
 */
#include "API/AnalyticsBackend.h"
#include "API/AnalyticsService.h"
#include "API/AppSettings.h"
#include "API/CrashReporter.h"
#include "API/LocalAnalyticsBackend.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace {

// Keeps calls in order and an absent value as nullopt, so a test can tell "no parameters" from an
// empty map and "no user" from an empty ID.
struct RecordingBackend final : AnalyticsBackend {
  struct Event {
    QString name;
    std::optional<QVariantMap> params;
  };
  void logEvent(const QString& name, const std::optional<QVariantMap>& params) override {
    events.append({name, params});
  }
  void setUserID(const std::optional<QString>& userID) override { userIDs.append(userID); }
  QList<Event> events;
  QList<std::optional<QString>> userIDs;
};

// This interface takes the user ID as a plain string, so a cleared user can only show up here as
// an empty text, not as nullopt.
struct RecordingCrashReporter final : CrashReporting {
  void start() override { started = true; }
  void setUserID(const QString& id) override { userIDs.append(id); }
  void setCustomValue(const QString&, const QString&) override {}
  bool didCrashOnPreviousExecution() const override { return false; }
  bool started = false;
  QStringList userIDs;
};

// Members are built in this order and destroyed in reverse: the settings need the folder, and the
// service is given the settings and both doubles, so it must come last.
class AnalyticsServiceTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("defaults.ini"))};
  RecordingBackend backend;
  RecordingCrashReporter crash;
  AnalyticsService analytics{settings, backend, crash};
};

TEST_F(AnalyticsServiceTest, OptOutSendsNothingButCrashReportsKeepTheUser) {
  // With this key true the service holds events back, and with it false it sends them. Go by these
  // values when changing the test, not by the key's name.
  settings.setBool(AppSettings::Key::analyticsEnabled, true);
  analytics.track(QStringLiteral("vpn_connect_click"), {{"is_simulated", false}});
  analytics.setUserID(QStringLiteral("u-1"));
  EXPECT_TRUE(backend.events.isEmpty());
  EXPECT_TRUE(backend.userIDs.isEmpty());
  // A held-back event is not kept in the local list of recent events either.
  EXPECT_TRUE(analytics.recentEvents().isEmpty());
  EXPECT_EQ(crash.userIDs, QStringList{"u-1"});

  settings.setBool(AppSettings::Key::analyticsEnabled, false);  // read on every call
  analytics.track(QStringLiteral("vpn_connect_click"));
  analytics.setUserID(std::nullopt);
  // One event, not two: the one tracked while sending was off is dropped, not sent later when the
  // setting changes.
  EXPECT_EQ(backend.events.size(), 1);
  ASSERT_EQ(backend.userIDs.size(), 1);
  EXPECT_EQ(backend.userIDs[0], std::nullopt);
  // One sign-out takes two forms: nullopt for the backend, an empty string for the crash reporter.
  EXPECT_EQ(crash.userIDs.last(), QString());
}

struct NameRow {
  const char* name;
  QString event;
  bool valid;
};
// GoogleTest finds this overload by argument type and prints the row's name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const NameRow& row, std::ostream* os) { *os << row.name; }

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class EventNames : public AnalyticsServiceTest, public ::testing::WithParamInterface<NameRow> {};

TEST_P(EventNames, OnlyValidNamesAreSent) {
  const auto& row = GetParam();
  EXPECT_EQ(AnalyticsService::isValidEventName(row.event), row.valid);
  // Must exist before track() runs, or the line about a dropped name would be missed.
  LogCapture log;
  analytics.track(row.event);
  EXPECT_EQ(backend.events.size(), row.valid ? 1 : 0);
  // A rejected name leaves exactly one log line and an accepted one leaves none. In the "empty"
  // row the search text is just the prefix.
  EXPECT_EQ(log.linesContaining(QStringLiteral("[Analytics] 丢弃非法事件名: ") + row.event).size(), row.valid ? 0 : 1);
}

// The length limit is met from both sides: "a" plus 40 letters makes 41 characters and fails,
// "a1_" plus 37 makes 40 and passes. Reserved prefixes are compared with case, so "Google_login"
// passes while "google_login" does not. U+0661 is a digit in Unicode but not in ASCII, and the
// trailing newline catches a pattern whose end anchor also matches before a final line break.
INSTANTIATE_TEST_SUITE_P(Rows, EventNames,
                         ::testing::Values(NameRow{"leading_digit", QStringLiteral("1abc"), false},
                                           NameRow{"hyphen", QStringLiteral("vpn-connect"), false},
                                           NameRow{"ga_prefix", QStringLiteral("ga_event"), false},
                                           NameRow{"google_prefix", QStringLiteral("google_login"), false},
                                           NameRow{"sdk_prefix", QStringLiteral("tivolytics_x"), false},
                                           NameRow{"capital_google", QStringLiteral("Google_login"), true},
                                           NameRow{"empty", QString(), false},
                                           NameRow{"len_41", QStringLiteral("a") + QString(40, u'b'), false},
                                           NameRow{"len_40", QStringLiteral("a1_") + QString(37, u'Z'), true},
                                           NameRow{"single_letter", QStringLiteral("x"), true},
                                           NameRow{"non_ascii", QStringLiteral("连接"), false},
                                           NameRow{"non_ascii_digit", QStringLiteral("a\u0661"), false},
                                           NameRow{"leading_underscore", QStringLiteral("_abc"), false},
                                           NameRow{"trailing_newline", QStringLiteral("vpn_connect\n"), false},
                                           NameRow{"spec_event", QStringLiteral("error_tunnel_dropped_abnormal"),
                                                   true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Of the nine parameters six survive: texts, integers, doubles and Booleans.
TEST_F(AnalyticsServiceTest, ParametersAreCleaned) {
  const QString longText = QString(150, u'x');
  analytics.track(QStringLiteral("vpn_connect_result"),
                  {{"text", longText},
                   {"emoji_text", QString(99, u'a') + QStringLiteral("👨‍👩‍👧b")},
                   {"count", 42},
                   {"big", qint64(1) << 40},
                   {"ratio", 0.5},
                   {"flag", true},
                   {"when", QDate(2024, 1, 2)},
                   {"list", QStringList{"a"}},
                   {"none", QVariant()}});
  ASSERT_EQ(backend.events.size(), 1);
  const auto& params = backend.events[0].params;
  ASSERT_TRUE(params.has_value());
  EXPECT_EQ(params->value("text").toString(), QString(100, u'x'));
  // The cut counts visible characters, not UTF-16 units: 99 letters plus one joined family emoji
  // make 100, so only the "b" goes. The emoji alone takes 8 units, and a cut at 100 units would
  // split it.
  EXPECT_EQ(params->value("emoji_text").toString(), QString(99, u'a') + QStringLiteral("👨‍👩‍👧"));
  EXPECT_EQ(params->value("count"), QVariant(42));
  // 2^40 does not fit in 32 bits, so this fails if the value is narrowed to int on the way.
  EXPECT_EQ(params->value("big"), QVariant(qint64(1) << 40));
  EXPECT_EQ(params->value("ratio"), QVariant(0.5));
  EXPECT_EQ(params->value("flag"), QVariant(true));
  // The date, the list and the null value are left out, not turned into text. QVariantMap keeps
  // its keys sorted, which makes the order here predictable.
  EXPECT_EQ(params->keys(), (QStringList{"big", "count", "emoji_text", "flag", "ratio", "text"}));
  // The recent list holds the cleaned parameters, not the caller's.
  EXPECT_EQ(analytics.recentEvents().last().params, *params);
}

TEST_F(AnalyticsServiceTest, OnlyUnusableParametersArriveAsNone) {
  analytics.track(QStringLiteral("app_launch"), {{"when", QDate(2024, 1, 2)}});
  analytics.track(QStringLiteral("app_launch"));
  ASSERT_EQ(backend.events.size(), 2);
  // Dropping the date leaves an empty map, and that is sent as nullopt, just like a call without
  // parameters.
  EXPECT_EQ(backend.events[0].params, std::nullopt);
  EXPECT_EQ(backend.events[1].params, std::nullopt);
  EXPECT_TRUE(analytics.recentEvents().first().params.isEmpty());
}

TEST_F(AnalyticsServiceTest, KeepsTheLastFiftyEvents) {
  // One event more than the list holds: event_1, the oldest, has to make room for event_51.
  for (int i = 1; i <= 51; ++i) analytics.track(QStringLiteral("event_%1").arg(i));
  const auto recent = analytics.recentEvents();
  ASSERT_EQ(recent.size(), 50);
  EXPECT_EQ(recent.first().name, QStringLiteral("event_2"));
  EXPECT_EQ(recent.last().name, QStringLiteral("event_51"));
}

TEST(LocalAnalyticsBackendTest, EventsCanBeReadBackAsJsonLines) {
  QTemporaryDir dir;
  // The folder "sub" does not exist yet, so the backend has to create it before its first line can
  // be written.
  LocalAnalyticsBackend backend(dir.filePath(QStringLiteral("sub/analytics.jsonl")));
  backend.logEvent(QStringLiteral("vpn_connect_result"),
                   QVariantMap{{"result", "failed"}, {"error_code", 7}, {"ok", false}, {"ms", 1.5}});
  backend.logEvent(QStringLiteral("app_launch"), std::nullopt);
  backend.setUserID(QStringLiteral("u-9"));
  backend.setUserID(std::nullopt);

  // The backend is still alive while its file is read, so the lines must reach the disk without
  // waiting for its destructor.
  QFile file(backend.filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Without trimmed(), the line break after the last entry would add a fifth, empty element.
  const auto lines = file.readAll().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 4);
  const auto first = nlohmann::json::parse(lines[0].toStdString());
  EXPECT_EQ(first["event"], "vpn_connect_result");
  // Compared as JSON values, so the types count too: 7 must come back as a number and false as a
  // Boolean, not as texts.
  EXPECT_EQ(first["params"], (nlohmann::json{{"result", "failed"}, {"error_code", 7}, {"ok", false}, {"ms", 1.5}}));
  EXPECT_TRUE(first["ts"].is_number_integer());
  EXPECT_FALSE(nlohmann::json::parse(lines[1].toStdString()).contains("params"));
  EXPECT_EQ(nlohmann::json::parse(lines[2].toStdString())["user_id"], "u-9");
  EXPECT_TRUE(nlohmann::json::parse(lines[3].toStdString())["user_id"].is_null());
}

TEST(LocalAnalyticsBackendTest, RotatesAtTheLimitKeepingOneOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("analytics.jsonl"));
  LocalAnalyticsBackend backend(path, 300);  // room for a few lines
  // Gives -1 for a file that cannot be opened, so a missing file is not mistaken for an empty one.
  const auto lineCount = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : -1;
  };
  int written = 0;
  while (!QFile::exists(path + ".1")) {
    backend.logEvent(QStringLiteral("event_%1").arg(written++), std::nullopt);
    // Ends the loop with a failure if the old file never appears.
    ASSERT_LT(written, 100) << "never rotated";
  }
  const int firstFileLines = lineCount(path + ".1");
  EXPECT_EQ(lineCount(path), 1) << "the line that did not fit opens the new file";
  // The write that triggers the rotation lands in the new file. If 6 lines fit, the seventh
  // rotates: 6 in the old file, 1 in the new, written is 7.
  EXPECT_EQ(firstFileLines + 1, written);
  // Several files' worth of lines, enough to rotate again and replace the first ".1" file.
  for (int i = 0; i < 3 * firstFileLines; ++i) backend.logEvent(QStringLiteral("more_%1").arg(i), std::nullopt);
  EXPECT_LE(QFileInfo(path).size(), 300);
  EXPECT_LE(QFileInfo(path + ".1").size(), 300);
  EXPECT_FALSE(QFile::exists(path + ".2")) << "one old file only";
  QFile newest(path);
  ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
  EXPECT_TRUE(newest.readAll().contains(QStringLiteral("more_%1").arg(3 * firstFileLines - 1).toUtf8()));
}

TEST(CrashReporterTest, DefaultKeysInOrder) {
  using Keys = QList<std::pair<QString, QString>>;
  const Keys full{
      {"env", "prod"}, {"build", "245"}, {"app_version", "2.4.1"}, {"crash_sdk_version", "tivolan-local-1"}};
  EXPECT_EQ(CrashReporter::defaultKeys(QStringLiteral("245"), QStringLiteral("2.4.1")), full);
  // Missing values are treated differently: an unknown build is reported as "unknown", while an
  // unknown app version leaves its key out.
  const Keys bare{{"env", "prod"}, {"build", "unknown"}, {"crash_sdk_version", "tivolan-local-1"}};
  EXPECT_EQ(CrashReporter::defaultKeys(std::nullopt, std::nullopt), bare);
}

TEST(CrashReporterTest, RunWithoutCleanExitIsSeenAsACrashByTheNext) {
  QTemporaryDir dir;
  {
    CrashReporter first(dir.path());
    first.start();
    EXPECT_FALSE(first.didCrashOnPreviousExecution());
    first.setUserID(QStringLiteral("u-5"));
    // The reporter writes in the background, so the files can only be checked after this wait.
    first.waitForWrites();
    EXPECT_TRUE(QFile::exists(first.markerFilePath()));
    QFile context(first.contextFilePath());
    ASSERT_TRUE(context.open(QIODevice::ReadOnly));
    const auto json = nlohmann::json::parse(context.readAll().toStdString());
    EXPECT_EQ(json["user_id"], "u-5");
    EXPECT_EQ(json["keys"]["env"], "prod");
    // no markCleanExit: the process "crashed"
  }
  // Destroying the first reporter does not count as a clean exit: its marker is still in the
  // folder, and the second one finds it.
  CrashReporter second(dir.path());
  LogCapture log;
  second.start();
  EXPECT_TRUE(second.didCrashOnPreviousExecution());
  EXPECT_EQ(log.linesContaining(QStringLiteral("previous run ended in a crash")).size(), 1);
  // Takes back the marker, so the third run sees a normal end.
  second.markCleanExit();

  CrashReporter third(dir.path());
  third.start();
  EXPECT_FALSE(third.didCrashOnPreviousExecution());
  // A quit straight after the start: the marker's write is still queued, and must not outlive it.
  third.markCleanExit();
  EXPECT_FALSE(QFile::exists(third.markerFilePath()));
}

}  // namespace
