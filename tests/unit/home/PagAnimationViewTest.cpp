/*
 * Checks the mascot animations from the file up to the screen: parsing and rendering, the cache
 * that shares one parsed file between views, and a view's playback with and without a window. Most
 * views come from makeView, which follows the QML construction order, because loading and the
 * repeat count depend on it. Where exact pixels matter, frames rendered directly from the file are
 * the reference for what the window shows. The playback tests tell three states apart: playing,
 * resting while out of sight, and stopped. Two tests also write PNG files to HOME_PNG_DIR.
 */
#include "Animation/LottieFile.h"
#include "Animation/PagAnimationView.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

std::unique_ptr<PagAnimationView> makeView(const QString& name, int repeatCount, bool autoPlay) {
  auto view = std::make_unique<PagAnimationView>();
  // As the QML engine builds it: properties between begin and complete, then "make".
  auto* status = static_cast<QQmlParserStatus*>(view.get());
  // Until componentComplete the setters only store their values: the missing-file test counts a
  // single failure line for this whole sequence.
  status->classBegin();
  view->setPagFileName(name);
  view->setRepeatCount(repeatCount);
  view->setAutoPlay(autoPlay);
  // The file is loaded and the repeat count taken here, so a count set after this call no longer
  // reaches the player.
  status->componentComplete();
  return view;
}

// Counts complete lines, newline included, so a longer file name or a differently worded message
// does not match.
int countFailureLines(const std::string& out, const std::string& name) {
  const std::string line = "[PagAnimationView] Failed to load: " + name + ".pag\n";
  int n = 0;
  for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
  return n;
}

// Share of pixels that are not fully transparent.
double coverage(const QImage& image) {
  // Each comparison adds 0 or 1, so faint edge pixels count as much as solid ones: 2500 drawn
  // pixels in a 100 by 100 image give 0.25.
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
  // The cast comes before the division, as whole-number division would give 0 for any partly drawn
  // image. The image must not be empty, or the result is not a number.
  return static_cast<double>(drawn) / (image.width() * image.height());
}

}  // namespace

TEST(MascotAnimations, EveryShippedFileParsesAndDrawsTheMascot) {
  for (const char* name : {"marlow_idle", "marlow_connected", "marlow_cold_start"}) {
    SCOPED_TRACE(name);
    const auto file = LottieFile::Load(PagAnimationView::resourcePath(QString::fromLatin1(name)));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size(), QSize(200, 200));
    EXPECT_GE(file->totalFrames(), 30);
    // The last frame is the one a played-once animation rests on: the mascot must be there.
    const QImage last = file->render(file->totalFrames() - 1, QSize(100, 100));
    // Of 10000 pixels, more than 2000 must be drawn, which a blank frame fails, and fewer than
    // 9000, which a frame with a filled background fails.
    EXPECT_GT(coverage(last), 0.2);
    EXPECT_LT(coverage(last), 0.9);
  }
}

TEST(MascotAnimations, ReviewSheetOfEveryAnimation) {
  // Six evenly spaced frames of each animation side by side, for a person to look at.
  QImage sheet(6 * 120, 3 * 120, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor::fromRgbF(0.039f, 0.027f, 0.004f));
  QPainter painter(&sheet);
  int row = 0;
  // Each animation takes one row of 120-pixel cells, and a 100-pixel frame leaves a margin of 10
  // on every side.
  for (const char* name : {"marlow_idle", "marlow_connected", "marlow_cold_start"}) {
    const auto file = PagAnimationView::cachedFile(QString::fromLatin1(name));
    ASSERT_NE(file, nullptr);
    // The first and last frames are always included: with 30 frames the whole-number division
    // picks 0, 5, 11, 17, 23 and 29.
    for (int i = 0; i < 6; ++i)
      painter.drawImage(i * 120 + 10, row * 120 + 10, file->render(i * (file->totalFrames() - 1) / 5, QSize(100, 100)));
    ++row;
  }
  // The painter has to let go of the image before it is saved.
  painter.end();
  EXPECT_TRUE(sheet.save(QStringLiteral(HOME_PNG_DIR "/mascot_frames.png")));
}

TEST(MascotAnimations, ColdStartGrowsFromNothing) {
  const auto file = LottieFile::Load(PagAnimationView::resourcePath(QStringLiteral("marlow_cold_start")));
  ASSERT_NE(file, nullptr);
  // Fewer than 100 of the 10000 pixels may be drawn at the start, while the halfway frame must
  // already show more than 2000.
  EXPECT_LT(coverage(file->render(0, QSize(100, 100))), 0.01);
  EXPECT_GT(coverage(file->render(file->totalFrames() / 2, QSize(100, 100))), 0.2);
}

// Two different failures give the same null result: a path that does not exist, and a readable
// file of valid JSON that describes no animation.
TEST(LottieFileLoad, RefusesWhatIsNotAnAnimation) {
  EXPECT_EQ(LottieFile::Load(QStringLiteral(":/animations/none.json")), nullptr);
  QTemporaryFile junk;
  ASSERT_TRUE(junk.open());
  junk.write("{\"not\": \"lottie\"}");
  // Closing flushes the text to disk so that Load can read it by name; the file itself stays until
  // junk is destroyed.
  junk.close();
  EXPECT_EQ(LottieFile::Load(junk.fileName()), nullptr);
}

TEST(PagAnimationViewCache, OneLoadedFileServesEveryViewOfTheName) {
  const auto first = PagAnimationView::cachedFile(QStringLiteral("marlow_idle"));
  ASSERT_NE(first, nullptr);
  // Compares pointers, not contents: the second lookup must return the very same object. It is
  // checked again after two views have used the file.
  EXPECT_EQ(PagAnimationView::cachedFile(QStringLiteral("marlow_idle")), first);
  const auto a = makeView(QStringLiteral("marlow_idle"), 0, true);
  const auto b = makeView(QStringLiteral("marlow_idle"), 0, true);
  EXPECT_TRUE(a->hasComposition());
  EXPECT_TRUE(b->hasComposition());
  EXPECT_EQ(PagAnimationView::cachedFile(QStringLiteral("marlow_idle")), first);
}

TEST(PagAnimationViewCache, MissingFileIsNotCachedAndWritesALineOnEveryAttempt) {
  // Capturing starts before the view is made, because the first of the three failure lines is
  // written during construction.
  testing::internal::CaptureStdout();
  auto view = makeView(QStringLiteral("marlow_missing"), 0, true);  // make
  view->setAutoPlay(false);                                         // update
  view->setAutoPlay(true);                                          // update
  const std::string out = testing::internal::GetCapturedStdout();
  // One line for making the view and one for each autoPlay change; had the failure been
  // remembered, the later attempts would be silent.
  EXPECT_EQ(countFailureLines(out, "marlow_missing"), 3);
  EXPECT_FALSE(view->hasComposition());
  EXPECT_FALSE(view->isPlaying());
}

TEST(PagAnimationViewPlayer, RepeatCountIsTakenOnceWhenTheViewIsMade) {
  struct Row {
    const char* name;
    int repeatCount;
    // The loop count expected from the player, where -1 stands for endless looping and other
    // counts pass through unchanged.
    int loops;
  };
  for (const Row& row : {Row{"zero loops without end", 0, -1}, Row{"one plays once", 1, 1}, Row{"three", 3, 3}}) {
    SCOPED_TRACE(row.name);
    auto view = makeView(QStringLiteral("marlow_idle"), row.repeatCount, true);
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(view->playerLoopCount(), row.loops);
    // For the first row this sets 5, and the player must still report -1.
    view->setRepeatCount(row.repeatCount + 5);  // an update does not set the count again
    EXPECT_EQ(view->playerLoopCount(), row.loops);
  }
}

TEST(PagAnimationViewPlayer, WithoutAutoPlayTheCompositionIsShownButNotPlayed) {
  auto view = makeView(QStringLiteral("marlow_idle"), 0, false);
  EXPECT_TRUE(view->hasComposition());
  EXPECT_FALSE(view->isPlaying());
  // The composition is already loaded, so switching autoPlay is enough to start and stop it.
  view->setAutoPlay(true);
  EXPECT_TRUE(view->isPlaying());
  view->setAutoPlay(false);
  EXPECT_FALSE(view->isPlaying());
}

TEST(PagAnimationViewPlayer, SwitchingTheNameReplacesTheCompositionAndPlaysFromTheStart) {
  auto view = makeView(QStringLiteral("marlow_idle"), 0, true);
  // Moves away from the start first; otherwise frame 0 after the switch would not prove that
  // playback began again.
  view->setProgress(0.5);
  ASSERT_GT(view->currentFrame(), 0);
  // Attached after the view was made, so its first load is not counted and the switch below gives
  // exactly 1.
  QSignalSpy compositions(view.get(), &PagAnimationView::compositionChanged);
  view->setPagFileName(QStringLiteral("marlow_connected"));
  EXPECT_EQ(compositions.count(), 1);
  EXPECT_TRUE(view->isPlaying());
  EXPECT_EQ(view->currentFrame(), 0);
  // An unknown name later keeps what is playing.
  testing::internal::CaptureStdout();
  // The failed load must leave the old composition in place and emit no change, so the spy stays
  // at 1.
  view->setPagFileName(QStringLiteral("marlow_gone"));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(view->hasComposition());
  EXPECT_TRUE(view->isPlaying());
  EXPECT_EQ(compositions.count(), 1);
}

TEST(PagAnimationViewPlayer, PlayedOnceItEndsOnTheLastFrame) {
  auto view = makeView(QStringLiteral("marlow_cold_start"), 1, true);
  QSignalSpy finished(view.get(), &PagAnimationView::finished);
  // The animation runs in real time and needs the event loop, which wait provides; ten seconds is
  // only the upper limit.
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_FALSE(view->isPlaying());
  // Frames count from 0, so the last one is the total less one. It must not jump back to frame 0
  // when playback ends.
  EXPECT_EQ(view->currentFrame(), PagAnimationView::cachedFile(QStringLiteral("marlow_cold_start"))->totalFrames() - 1);
}

TEST(PagAnimationViewPlayer, DrawsTheCurrentFrameInAWindow) {
  // Declared before the component and the root object so that the engine outlives both.
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQuick
    import Tivolan.Animation
    Item {
      width: 200; height: 200
      PagAnimationView { objectName: "mascot"; anchors.fill: parent; pagFileName: "marlow_idle"; autoPlay: false }
    })",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_NE(root, nullptr) << component.errorString().toStdString();
  QQuickWindow window;
  window.resize(200, 200);
  // An item created from a component has no visual parent, and without one in the window it would
  // not be drawn.
  qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
  window.show();
  const QImage grab = window.grabWindow();
  ASSERT_FALSE(grab.isNull());
  grab.save(QStringLiteral(HOME_PNG_DIR "/mascot_idle_frame0.png"));
  // The amber body sits in the middle of the canvas.
  const QColor centre = grab.pixelColor(100, 110);
  // Amber means strong red and much less blue; the wide limits leave room for small rendering
  // differences.
  EXPECT_GT(centre.red(), 200);
  EXPECT_GT(centre.red(), centre.blue() + 100);
}

// An endless loop keeps its frames after their first round: a kept frame shows the same pixels as
// one drawn anew, placed where the whole frame would lie, in every round.
TEST(PagAnimationViewPlayer, KeptLoopFramesLookLikeFramesDrawnAnew) {
  QQuickWindow window;
  window.setColor(QColor(QStringLiteral("#0A0701")));
  window.resize(240, 240);
  auto view = makeView(QStringLiteral("marlow_idle"), 0, true);
  view->setParentItem(window.contentItem());
  // An offset that differs in x and y shows up a frame drawn at the wrong place or with its axes
  // swapped.
  view->setPosition(QPointF(17, 23));
  view->setSize(QSizeF(200, 200));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->isPlaying(); }));
  const auto file = PagAnimationView::cachedFile(QStringLiteral("marlow_idle"));
  // 0.3, 0.0 and 0.77 each come twice, so the second visit can be served from a kept frame and is
  // held to the same reference as the first.
  for (const qreal progress : {0.0, 0.3, 0.77, 0.3, 0.0, 0.77}) {
    SCOPED_TRACE(progress);
    view->setProgress(progress);
    QImage expected(240, 240, QImage::Format_ARGB32_Premultiplied);
    expected.fill(window.color());
    // The temporary painter is destroyed at the end of this statement, so the drawing is finished
    // before the pixels are read.
    QPainter(&expected).drawImage(17, 23, file->render(view->currentFrame(), QSize(200, 200)));
    const QImage grab = window.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(grab.size(), expected.size());
    int off = 0;
    for (int y = 0; y < grab.height(); ++y)
      for (int x = 0; x < grab.width(); ++x) {
        const QRgb a = grab.pixel(x, y);
        const QRgb b = expected.pixel(x, y);
        // A difference of 1 per colour channel is allowed for rounding when blending; a pixel with
        // any channel further off is counted, and none may be.
        off +=
            std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 || std::abs(qBlue(a) - qBlue(b)) > 1;
      }
    EXPECT_EQ(off, 0);
  }
  view->setParentItem(nullptr);
}

// A playing view rests while nothing of it can be seen, and goes on from where it rested.
TEST(PagAnimationViewPlayer, RestsWhileItCannotBeSeenAndGoesOnFromThere) {
  // Each row pairs one way of putting the view out of sight with the step that undoes it. The
  // functions share one signature, so a row can act on the window, the parent or the view.
  struct Row {
    const char* name;
    std::function<void(QQuickWindow&, QQuickItem& parent, PagAnimationView&)> hide;
    std::function<void(QQuickWindow&, QQuickItem& parent, PagAnimationView&)> show;
  };
  const Row rows[] = {
      {"the view hidden", [](auto&, auto&, auto& view) { view.setVisible(false); },
       [](auto&, auto&, auto& view) { view.setVisible(true); }},
      {"an ancestor hidden", [](auto&, auto& parent, auto&) { parent.setVisible(false); },
       [](auto&, auto& parent, auto&) { parent.setVisible(true); }},
      {"covered by an opaque layer", [](auto&, auto&, auto& view) { view.setCovered(true); },
       [](auto&, auto&, auto& view) { view.setCovered(false); }},
      {"window minimised", [](auto& window, auto&, auto&) { window.showMinimized(); },
       [](auto& window, auto&, auto&) { window.showNormal(); }},
      {"window hidden", [](auto& window, auto&, auto&) { window.hide(); },
       [](auto& window, auto&, auto&) { window.show(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QQuickWindow window;
    window.resize(200, 200);
    // Locals are destroyed in reverse order, so the view goes first, then this parent, then the
    // window.
    QQuickItem parent(window.contentItem());
    auto view = makeView(QStringLiteral("marlow_idle"), 0, true);
    view->setParentItem(&parent);
    view->setSize(QSizeF(200, 200));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isPlaying(); }));

    row.hide(window, parent, *view);
    // Window changes can reach the view later through events, so the state is waited for rather
    // than read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->isResting(); }));
    EXPECT_FALSE(view->isPlaying());
    // Its place is kept while it rests: it goes on from the middle, not from the start.
    view->setProgress(0.5);
    const int restingFrame = view->currentFrame();
    // With frame 0 here, the comparison after showing would hold even for a restart from the
    // beginning.
    ASSERT_GT(restingFrame, 0);

    row.show(window, parent, *view);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->isPlaying(); }));
    EXPECT_FALSE(view->isResting());
    // Not an equality, because playback may have moved on by the time the wait returns.
    EXPECT_GE(view->currentFrame(), restingFrame);
    view->setParentItem(nullptr);
  }
}

TEST(PagAnimationViewPlayer, StartedOutOfSightItRestsUntilSeenAndAStoppedOneStaysStopped) {
  // Outside a window: only the creator's cover hides it.
  auto view = makeView(QStringLiteral("marlow_idle"), 0, false);
  // Covered before it is told to play, so the request is remembered as resting instead of starting
  // playback at once.
  view->setCovered(true);
  view->setAutoPlay(true);  // as a switch of file does, while a card lies over the mascot
  EXPECT_TRUE(view->isResting());
  EXPECT_FALSE(view->isPlaying());
  view->setCovered(false);
  EXPECT_TRUE(view->isPlaying());
  // An explicit stop differs from resting: covering the view afterwards does not make it rest, and
  // uncovering it does not start it again.
  view->stop();
  view->setCovered(true);
  EXPECT_FALSE(view->isResting());
  view->setCovered(false);
  EXPECT_FALSE(view->isPlaying());
}
