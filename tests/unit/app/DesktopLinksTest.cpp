// Links handed to the desktop through its real opener program, with stand-in openers (scripts in a
// temporary folder) that succeed, fail, crash or are missing: the outcome is the opener's exit
// status, read without the GUI thread waiting, and a failure shows the "cannot open" toast.
#include "API/ToastMessage.h"
#include "App/Shell/DesktopLinks.h"
#include "Platform/desktop/DesktopUrlOpener.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeCommandRunner.h"

#include "support/AwaitTask.h"
#include "support/Pending.h"
#include "support/RowName.h"
#include "support/WaitUntil.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using vesk::testrows::PrintTo;

// A stand-in opener: records its arguments, one a line, then does what `body` says.
QString writeOpener(const QTemporaryDir& dir, const QString& name, const QString& body) {
  const QString path = dir.filePath(name);
  QFile script(path);
  if (!script.open(QIODevice::WriteOnly)) return {};
  script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1\"\n%2\n")
                   .arg(dir.filePath(QStringLiteral("arguments")), body)
                   .toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

QString toastText(const DesktopLinks& links) {
  return links.toast().isValid() ? links.toast().value<ToastMessage>().text : QString();
}

struct OpenerRow {
  const char* name;
  const char* body;  // what the stand-in opener does after recording its arguments
  bool opened;
};

class DesktopLinksWithOpener : public testing::TestWithParam<OpenerRow> {};

// The URL reaches the opener as one argument, as it is, whatever it holds.
TEST_P(DesktopLinksWithOpener, TheOpenersExitStatusDecides) {
  QTemporaryDir dir;
  FakeCommandRunner runner;
  FakeClock clock;
  DesktopUrlOpener opener(runner, writeOpener(dir, QStringLiteral("opener"), QString::fromLatin1(GetParam().body)));
  DesktopLinks links(opener, clock);
  const QUrl url(QStringLiteral("https://tivolan.test/privacy?lang=en&x=$(touch pwned);echo 'a b'"));

  EXPECT_EQ(await(links.openURL(url)), GetParam().opened);

  QFile arguments(dir.filePath(QStringLiteral("arguments")));
  ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
  EXPECT_EQ(arguments.readAll(), url.toString(QUrl::FullyEncoded).toUtf8() + '\n');
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
  EXPECT_EQ(toastText(links).isEmpty(), GetParam().opened) << toastText(links).toStdString();
  if (!GetParam().opened) {
    EXPECT_EQ(toastText(links), qtTrId("link.cannotOpen"));
    clock.advance(DesktopLinks::toastLifetime);
    EXPECT_TRUE(toastText(links).isEmpty()) << "the toast goes after its time";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DesktopLinksWithOpener,
                         testing::Values(OpenerRow{"opened", "exit 0", true},
                                         // xdg-open's "no program for this kind of link"
                                         OpenerRow{"nothing_takes_it", "exit 3", false},
                                         OpenerRow{"the_program_failed", "exit 4", false},
                                         OpenerRow{"killed", "kill -9 $$", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopLinks, AnOpenerThatCannotStartShowsTheToast) {
  QTemporaryDir dir;
  FakeCommandRunner runner;
  FakeClock clock;
  DesktopUrlOpener opener(runner, dir.filePath(QStringLiteral("missing-opener")));
  DesktopLinks links(opener, clock);
  EXPECT_FALSE(await(links.openURL(QUrl(QStringLiteral("mailto:feedback@tivolan.test?subject=Hi")))));
  EXPECT_EQ(toastText(links), qtTrId("link.cannotOpen"));
}

// By default the opener is xdg-open, found on PATH.
TEST(DesktopLinks, TheDefaultOpenerIsTheOneOnThePath) {
#ifdef Q_OS_MACOS
  GTEST_SKIP() << "macOS opens through /usr/bin/open";
#endif
  QTemporaryDir dir;
  writeOpener(dir, QStringLiteral("xdg-open"), QStringLiteral("exit 4"));
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(dir.path()));
  FakeCommandRunner runner;
  FakeClock clock;
  DesktopUrlOpener opener(runner);
  DesktopLinks links(opener, clock);
  const bool opened = await(links.openURL(QUrl(QStringLiteral("https://tivolan.test/"))));
  qputenv("PATH", path);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("arguments")))) << "the opener on PATH ran";
  EXPECT_FALSE(toastText(links).isEmpty());
}

// The GUI thread never waits for the opener: the call returns while the opener still runs (here
// until the test writes to its pipe), and the answer comes when it ends.
TEST(DesktopLinks, TheAnswerComesWhenTheOpenerEnds) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("go"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  FakeCommandRunner runner;
  FakeClock clock;
  DesktopUrlOpener opener(
      runner, writeOpener(dir, QStringLiteral("opener"), QStringLiteral("read line < \"%1\"; exit 4").arg(fifo)));
  DesktopLinks links(opener, clock);

  Started<bool> opening(links.openURL(QUrl(QStringLiteral("https://tivolan.test/"))));
  EXPECT_FALSE(opening.done());
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir.filePath(QStringLiteral("arguments"))); }))
      << "the opener never started";
  EXPECT_FALSE(opening.done()) << "answered before the opener ended";
  EXPECT_TRUE(toastText(links).isEmpty());

  QFile go(fifo);
  ASSERT_TRUE(go.open(QIODevice::WriteOnly));
  go.write("\n");
  go.close();
  ASSERT_TRUE(waitUntil([&] { return opening.done(); }));
  EXPECT_FALSE(opening.result());
  EXPECT_FALSE(toastText(links).isEmpty());
}

TEST(DesktopLinks, AnAddressWithoutSchemeRunsNothing) {
  QTemporaryDir dir;
  FakeCommandRunner runner;
  FakeClock clock;
  DesktopUrlOpener opener(runner, writeOpener(dir, QStringLiteral("opener"), QStringLiteral("exit 0")));
  DesktopLinks links(opener, clock);
  EXPECT_FALSE(await(links.openURL(QUrl(QStringLiteral("-x:foo")))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("arguments"))));
}

}  // namespace
