/*
 * Runs the poster picker's view model with a fake poster service, an in-memory keychain and a
 * clock moved by hand. A load asks for the previews one at a time, then for the front card's full
 * image, and then goes on with the other full images after its own task has ended; drags and
 * exports join whatever is already running. Pictures are decoded in a thread pool, so the tests
 * wait through asked() or waitUntil() before they check what follows a reply.
 */
#include "API/APIError.h"
#include "Platform/fake/FakeClock.h"
#include "Sharing/PosterService.h"
#include "Sharing/SharePosterPickerViewModel.h"
#include "SharingFakes.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>

namespace {

// Makes real PNG bytes, so that the view model's own decoding runs. The size is what later tells a
// preview from a full image.
QByteArray png(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Poster replies the test releases by hand, keyed "variant/preview|full".
// Drives a view-model step to its end as a task whose result a test can check. A plain function,
// not a capturing lambda: a coroutine lambda's captures die with the lambda object.
QCoro::Task<bool> finished(QCoro::Task<> step) {
  co_await step;
  // Reached only when the step ended without throwing.
  co_return true;
}

// The task keeps just the pointer, so the view model has to outlive it.
QCoro::Task<QImage> loadThenExport(SharePosterPickerViewModel* vm) {
  co_await vm->load();
  co_return co_await vm->exportImage();
}

// Logs each request and answers it with a Pending. A key found in ready is resolved before the
// reply is handed out; any other waits until the test releases it.
class FakePosterService final : public PosterServiceProtocol {
 public:
  QStringList calls;
  // One entry per request and key, oldest first, so the size tells how often something was asked
  // for.
  std::map<QString, std::vector<Pending<QByteArray>>> issued;
  std::map<QString, QByteArray> ready;  // answered at once

  QCoro::Task<QByteArray> fetchPoster(QString code, QString variant, QString lang, bool preview,
                                      std::optional<QString> token) override {
    const QString key = variant + (preview ? "/preview" : "/full");
    calls << key + ":" + code + ":" + lang + ":" + token.value_or("<none>");
    Pending<QByteArray> reply;
    if (auto it = ready.find(key); it != ready.end()) reply.resolve(it->second);
    // The list gets a copy while the task comes from the local object, so this relies on copies of
    // a Pending sharing one state.
    issued[key].push_back(reply);
    return reply.get();
  }
  QCoro::Task<> forget(QString, QString variant, QString, bool preview) override {
    forgotten << variant + (preview ? "/preview" : "/full");
    co_return;
  }
  Pending<QByteArray>& last(const QString& key) { return issued.at(key).back(); }
  // Looks at the newest request only. After a retry, the settled request of the first pass does
  // not count, and asked() waits for the new one.
  bool awaiting(const QString& key) const {
    const auto it = issued.find(key);
    return it != issued.end() && !it->second.back().settled();
  }
  QStringList forgotten;
};

class PickerTest : public ::testing::Test {
 protected:
  PickerTest() {
    // The view model is already built when this body runs; the token is still found because it is
    // read when a load asks for it.
    backend->items.insert({KeychainManager::defaultService, QStringLiteral("token")}, "tok-1");
    QObject::connect(&vm, &SharePosterPickerViewModel::invalidInviteCode, [this] { ++invalidCalls; });
  }
  // The picker's request for `key`, once it has made it: what came before is decoded in the pool,
  // so the next request follows a moment later.
  Pending<QByteArray>& asked(const QString& key) {
    // A timeout is reported here without ending the test; last() then throws if the key was never
    // requested.
    EXPECT_TRUE(waitUntil([&] { return service->awaiting(key); })) << "never asked for " << key.toStdString();
    return service->last(key);
  }
  void allPreviewsReady() {
    for (const auto& v : {"marlow", "green", "blue"}) service->ready[QString(v) + "/preview"] = png({38, 68}, Qt::red);
  }
  QStringList eventNames() const {
    QStringList names;
    for (const auto& e : analytics.events) names << e.first;
    return names;
  }

  std::shared_ptr<InMemoryKeychainBackend> backend = std::make_shared<InMemoryKeychainBackend>();
  std::shared_ptr<FakePosterService> service = std::make_shared<FakePosterService>();
  RecordingAnalytics analytics;
  FakeClock clock;
  int invalidCalls = 0;
  // Declared last, because its initialiser uses the members above and it has to be destroyed
  // before them.
  SharePosterPickerViewModel vm{{service, memoryKeychain(backend), &analytics, clock,
                                 [] { return AppLanguage(AppLanguage::traditionalChinese); },
                                 [] { return QString("AB12"); }}};
};

// The three previews end in three ways: a picture, a refusal by the service and bytes that do not
// decode. None of them stops the pass.
TEST_F(PickerTest, PreviewsInTurnThenTheFrontFullImageThenThePreload) {
  Started<bool> pass(finished(vm.load()));
  EXPECT_EQ(service->calls, QStringList{"marlow/preview:AB12:zh-TW:tok-1"}) << "one preview at a time";
  asked("marlow/preview").resolve(png({38, 68}, Qt::red));
  asked("green/preview").fail(std::make_exception_ptr(APIError("invite_invalid", {}, {}, 400)));
  asked("blue/preview").resolve("not an image");
  Pending<QByteArray>& full = asked("marlow/full");
  // Only green's refusal says that the code is invalid; blue's unreadable bytes do not.
  EXPECT_EQ(invalidCalls, 1);
  EXPECT_EQ(vm.thumbnails().keys(), QList<int>{0});
  // One preview out of three is enough for the load not to count as failed.
  EXPECT_FALSE(vm.loadFailed());
  EXPECT_TRUE(vm.isLoading()) << "until the front card's full image settles";
  // The tolerance matters: the preview gives 38/68 = 0.5588, close to the starting value 380/676 =
  // 0.5621.
  EXPECT_NEAR(vm.cardAspect(), 38.0 / 68.0, 1e-9);
  full.resolve(png({380, 676}, Qt::blue));
  ASSERT_TRUE(waitUntil([&] { return pass.done(); }));
  EXPECT_FALSE(vm.isLoading());
  EXPECT_EQ(vm.cards()->image(0).size(), QSize(380, 676)) << "the card shows the full image now";
  // The preload goes on with the others, one at a time.
  asked("green/full").resolve(png({380, 676}, Qt::green));
  EXPECT_EQ(service->calls.last(), "green/full:AB12:zh-TW:tok-1");
  asked("blue/full");
  EXPECT_EQ(service->calls.last(), "blue/full:AB12:zh-TW:tok-1");
  EXPECT_EQ(eventNames(), QStringList{"share_poster_show"});
}

TEST_F(PickerTest, AllPreviewsFailedOffersRetryForTheMissingOnly) {
  Started<bool> pass(finished(vm.load()));
  for (const auto& v : {"marlow", "green", "blue"}) {
    asked(QString(v) + "/preview").fail(std::make_exception_ptr(APIError("internal_error", {}, {}, 500)));
  }
  // The front card's full image is requested even when no preview arrived, and the pass ends with
  // its answer.
  asked("marlow/full").fail(std::make_exception_ptr(APIError("internal_error", {}, {}, 500)));
  ASSERT_TRUE(waitUntil([&] { return pass.done(); }));
  EXPECT_TRUE(vm.loadFailed());
  // A 500 says nothing about the code, so the signal for an invalid one stays quiet.
  EXPECT_EQ(invalidCalls, 0);

  service->ready["green/preview"] = png({38, 68}, Qt::green);
  service->calls.clear();
  Started<bool> again(finished(vm.retry()));
  // The failure state is cleared as soon as the retry starts, before any reply.
  EXPECT_FALSE(vm.loadFailed());
  asked("marlow/preview").fail(std::make_exception_ptr(APIError("internal_error", {}, {}, 500)));
  asked("blue/preview").fail(std::make_exception_ptr(APIError("internal_error", {}, {}, 500)));
  asked("marlow/full");
  EXPECT_EQ(vm.thumbnails().keys(), QList<int>{1});
  EXPECT_FALSE(vm.loadFailed());
}

// The rows build on each other, as the selection carries over: 0, 0, 1, 2, 2, 1. A negative
// translation goes to the next card, 40 points are just enough, and a longer drag still moves by
// one.
TEST_F(PickerTest, DragsOfFortyPointsSwitchWithinTheEnds) {
  allPreviewsReady();
  struct Row {
    const char* name;
    double translation;
    int expected;
  };
  const Row rows[] = {
      {"39.9 to the left does nothing", -39.9, 0},
      {"right at the first card stays", 40, 0},
      {"-40 goes to the next", -40, 1},
      {"-120 goes one further only", -120, 2},
      {"left at the last card stays", -40, 2},
      {"+40 goes back", 40, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vm.dragEnded(row.translation);
    EXPECT_EQ(vm.selectedIndex(), row.expected);
  }
  QStringList switches;
  for (const auto& [name, params] : analytics.events) {
    if (name == "share_template_switch") switches << params.value("template").toString();
  }
  // Six drags but three events: a drag that leaves the card unchanged reports nothing.
  EXPECT_EQ(switches, (QStringList{"green", "blue", "green"}));
  // Selections joined the running full loads of their cards: one request per card.
  EXPECT_EQ(service->issued["green/full"].size(), 1u);
  // Indexing adds an empty list for a key never requested, so a missing request would show here as
  // 0.
  EXPECT_EQ(service->issued["blue/full"].size(), 1u);
}

// The limit is 10 s: at 9999 ms the export still waits, and one millisecond later it settles for
// the preview.
TEST_F(PickerTest, ExportWaitsAtMostTheLimitThenGivesThePreview) {
  allPreviewsReady();
  vm.startLoad();
  Pending<QByteArray>& full = asked("marlow/full");
  Started<QImage> exported(vm.exportImage());
  clock.advance(std::chrono::milliseconds(9999));
  EXPECT_FALSE(exported.done());
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(waitUntil([&] { return exported.done(); }));
  EXPECT_EQ(exported.result().size(), QSize(38, 68)) << "the preview after the limit";
  EXPECT_TRUE(vm.needsFullImageWait());

  // The request was not given up at the limit, so its late reply still supplies the full image to
  // the next export.
  full.resolve(png({380, 676}, Qt::blue));
  EXPECT_TRUE(waitUntil([&] { return !vm.needsFullImageWait(); })) << "the load that timed out still lands";
  Started<QImage> second(vm.exportImage());
  ASSERT_TRUE(waitUntil([&] { return second.done(); }));
  EXPECT_EQ(second.result().size(), QSize(380, 676));
}

// One preview is no image at all and another is a real PNG that is too wide at 5000 pixels. Both
// are dropped and the service is told to forget them.
TEST_F(PickerTest, CardsGetCardSizedPicturesAndBytesThatAreNoPictureAreForgotten) {
  service->ready["marlow/preview"] = "not a picture";
  service->ready["green/preview"] = png({5000, 10}, Qt::green);  // declares more than any poster may
  service->ready["blue/preview"] = png({38, 68}, Qt::blue);
  service->ready["marlow/full"] = png({1000, 1780}, Qt::red);
  Started<QImage> exported(loadThenExport(&vm));
  ASSERT_TRUE(waitUntil([&] { return exported.done(); }));
  EXPECT_EQ(vm.thumbnails().keys(), QList<int>{2});
  EXPECT_EQ(service->forgotten, (QStringList{"marlow/preview", "green/preview"}))
      << "so that Retry asks the service again";
  // 402 * 1780 / 1000 = 715.56, rounded to 716.
  EXPECT_EQ(vm.fullImages().value(0).size(), QSize(402, 716)) << "the card's width, the aspect kept";
  // The scaled picture gives 402/716 = 0.56145 and the original 0.56180, so the tolerance allows
  // for the rounded height.
  EXPECT_NEAR(vm.cardAspect(), 1000.0 / 1780.0, 0.002);
  EXPECT_EQ(exported.result().size(), QSize(1000, 1780)) << "sharing and saving get the full size";
}

// With no service, keychain, analytics or callbacks at all, a load and an export must still come
// to an end.
TEST_F(PickerTest, NoServiceNoImages) {
  SharePosterPickerViewModel bare{{nullptr, nullptr, nullptr, clock, {}, {}}};
  Started<QImage> exported(loadThenExport(&bare));
  ASSERT_TRUE(waitUntil([&] { return exported.done(); }));
  EXPECT_TRUE(exported.result().isNull());
  EXPECT_TRUE(bare.loadFailed());
  // The aspect used until a picture supplies one.
  EXPECT_NEAR(bare.cardAspect(), 380.0 / 676.0, 1e-12);
}

}  // namespace
