// The real program's command line where no display can be opened (no DISPLAY, no WAYLAND_DISPLAY,
// no platform named in the environment): a bad option is named on a line of its own with status 2,
// before anything needs a display; Qt's own options are passed over and still reach Qt.
#include "support/RowName.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using vesk::testrows::PrintTo;

struct ProgramRun {
  int status = -1;
  QStringList out;
  QStringList err;
};

ProgramRun runWithoutDisplay(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    environment.remove(QString::fromLatin1(name));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(TIVOLAN_BINARY), arguments);
  ProgramRun run;
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
  run.status = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
  run.err = QString::fromUtf8(process.readAllStandardError()).split(u'\n');
  return run;
}

struct RefusedRow {
  const char* name;
  QStringList arguments;
  const char* line;  // what the program says on standard error
};

class CommandLineWithoutDisplay : public testing::TestWithParam<RefusedRow> {};

TEST_P(CommandLineWithoutDisplay, ABadOptionIsNamedWithStatus2) {
  const ProgramRun run = runWithoutDisplay(GetParam().arguments);
  EXPECT_EQ(run.status, 2) << run.err.join(u'\n').toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().line))) << run.err.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineWithoutDisplay,
    testing::Values(
        RefusedRow{"unknown_option", {"--bogus"}, "Tivolan: Unknown option 'bogus'."},
        RefusedRow{"language_not_offered", {"--lang", "fr"}, "Tivolan: --lang takes zh-Hans, zh-Hant or en"},
        RefusedRow{"size_not_WxH", {"--size", "0x10"}, "Tivolan: --size takes WxH, for example 400x720"},
        RefusedRow{"value_missing", {"--render-png"}, "Tivolan: Missing value after '--render-png'."},
        RefusedRow{
            "screen_not_offered", {"--screen", "home"}, "Tivolan: --screen takes splash, consent, connect or profile"},
        // Qt's own options (and their values) are passed over; what follows still counts.
        RefusedRow{"after_a_platform", {"-platform", "offscreen", "--bogus"}, "Tivolan: Unknown option 'bogus'."},
        RefusedRow{"after_an_X11_display",
                   {"--display", ":5", "--lang", "fr"},
                   "Tivolan: --lang takes zh-Hans, zh-Hant or en"},
        RefusedRow{"a_link_and_an_unknown_option",
                   {"zelvo://pay/result?status=success", "--bogus"},
                   "Tivolan: Unknown option 'bogus'."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineWithoutDisplay, HelpNeedsNoDisplay) {
  const ProgramRun run = runWithoutDisplay({QStringLiteral("--help")});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.join(u'\n').contains(QStringLiteral("--render-png")));
}

// Qt's options still reach Qt: with -platform offscreen the program renders without a display.
TEST(CommandLineWithoutDisplay, QtsOwnOptionsStillReachQt) {
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("splash.png"));
  const ProgramRun run =
      runWithoutDisplay({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--reverse"),
                         QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("--render-png"), picture});
  EXPECT_EQ(run.status, 0) << run.err.join(u'\n').toStdString();
  EXPECT_TRUE(QFile::exists(picture));
}

}  // namespace
