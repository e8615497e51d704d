/*
 * Checks password rules, the password form and the profile menu against in-memory fakes, with no
 * network, real keychain or real waiting. Table rows feed the parameterised tests, while single
 * tests cover sequences such as a held reply or a late invite code. The password fixture owns the
 * fakes and one shared profile model, and the menu fixture builds on it, so toasts and login state
 * from either screen are read from that profile. Asynchronous work is awaited or held by a gate,
 * and time moves only when a test advances the fake clock.
 */
#include "API/APIError.h"
#include "API/AppSettings.h"
#include "API/NetworkError.h"
#include "Account/PasswordSettingModel.h"
#include "Account/PasswordValidation.h"
#include "Account/ProfileMenuViewModel.h"
#include "Account/ProfileViewModel.h"
#include "AccountFakes.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeDesktopUrlOpener.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrlQuery>

#include <string>

namespace {

using namespace std::chrono_literals;

// ---- password rules ----

struct PasswordRow {
  // Becomes part of the test name, so it has to be unique in its table and may hold only letters,
  // digits and underscores.
  const char* name;
  QString password;
  bool valid;
};

class PasswordPatternTest : public ::testing::TestWithParam<PasswordRow> {};

// Rows go to the validator untrimmed, so a blank or line break at either end counts as part of the
// password.
TEST_P(PasswordPatternTest, Matches) {
  EXPECT_EQ(PasswordValidation::isValidNewPassword(GetParam().password), GetParam().valid);
}

// The rows pin the length limits from both sides: 5 characters fail, 6 pass, 20 pass, 21 fail. The
// full set of marks is 32 characters and fails by length alone, so it is split into pieces of 11,
// 11 and 10 that must each pass; together they show that every mark is accepted. The line break
// rows matter because a regular expression ending in a plain dollar sign can also match just
// before a final line break, which would let "abc123\n" through.
INSTANTIATE_TEST_SUITE_P(
    Rows, PasswordPatternTest,
    ::testing::Values(PasswordRow{"five", "abcde", false}, PasswordRow{"six", "abc123", true},
                      PasswordRow{"twenty", "abcdefghij0123456789", true},
                      PasswordRow{"twenty_one", "abcdefghij0123456789x", false},
                      PasswordRow{"all_marks_too_long", R"(!@#$%^&*()_+-=[]{};':",./<>?\|~`)", false},
                      PasswordRow{"marks", R"(!@#$%^&*()_)", true}, PasswordRow{"more_marks", R"(+-=[]{};':")", true},
                      PasswordRow{"last_marks", R"(,./<>?\|~`)", true}, PasswordRow{"space", "abc 123", false},
                      PasswordRow{"non_ascii", QStringLiteral("abcdé1"), false},
                      PasswordRow{"final_line_break", "abc123\n", false},
                      PasswordRow{"leading_line_break", "\nabc123", false}, PasswordRow{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Trimming removes the ideographic space U+3000 and the no-break space U+00A0 as well as plain
// spaces and tabs, but only at the ends: the blank in "a b" stays. A line break is kept, which the
// old-password check on the screen relies on. The last case holds for a null or an empty result,
// since QString compares the two as equal.
TEST(PasswordTrim, SpacesAndTabsButNotLineBreaks) {
  EXPECT_EQ(PasswordValidation::trimmedSpaces(QStringLiteral(" \t\u3000a b\u00a0 ")), QStringLiteral("a b"));
  EXPECT_EQ(PasswordValidation::trimmedSpaces(QStringLiteral("\n")), QStringLiteral("\n"));
  EXPECT_EQ(PasswordValidation::trimmedSpaces(QStringLiteral(" \t ")), QString());
}

// ---- password screen ----

class PasswordSettingTest : public ::testing::Test {
 protected:
  // Signs the fixture in before a test body runs; a save without this token ends in the network
  // error text.
  PasswordSettingTest() { keychain->items[KeychainManaging::Key::token] = QStringLiteral("tok"); }

  // Builds the form on the fixture's profile, settings and clock and counts its dismiss requests.
  // The caller owns the model, and because it is a local of the test it is gone before the fixture
  // members it refers to.
  std::unique_ptr<PasswordSettingModel> screen(PasswordSettingModel::Mode mode) {
    auto model = std::make_unique<PasswordSettingModel>(mode, profile, settings, clock);
    QObject::connect(model.get(), &PasswordSettingModel::dismissRequested, [this] { ++dismissed; });
    return model;
  }
  // Gives an empty string when no toast is showing, so a test can compare texts without first
  // testing for a toast.
  QString toastOf(const PasswordSettingModel& model) const {
    return model.hasToast() ? model.toast()->text : QString();
  }

  QTemporaryDir dir;
  // The file sits in a fresh temporary directory, so each test starts with no stored settings and
  // leaves none behind.
  AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
  FakeClock clock;
  FakeUserService users;
  RecordingAnalytics analytics;
  // Shared with the profile, so a test can add or clear the token after the profile has been built
  // and the profile sees the change.
  std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();
  // Declared after everything it is given, because members are built in order of declaration and
  // destroyed in reverse.
  ProfileViewModel profile{&users, keychain, nullptr, analytics, settings, clock};
  int dismissed = 0;
};

// One form input and the translation key of the first complaint it must raise.
struct SaveCheckRow {
  const char* name;
  PasswordSettingModel::Mode mode;
  QString oldPassword, newPassword, confirm;
  const char* messageKey;
};

class PasswordCheckTest : public PasswordSettingTest, public ::testing::WithParamInterface<SaveCheckRow> {};

// Every row must be stopped locally: an error toast appears, the user service sees no call and the
// screen stays open. Since one toast shows one text, a row with several mistakes reveals which
// check runs first.
TEST_P(PasswordCheckTest, ChecksInOrderWithoutRequest) {
  auto model = screen(GetParam().mode);
  model->setFields(GetParam().oldPassword, GetParam().newPassword, GetParam().confirm);
  await(model->saveTask());
  EXPECT_EQ(toastOf(*model), qtTrId(GetParam().messageKey));
  EXPECT_EQ(model->toast()->type, ToastType::error);
  EXPECT_TRUE(users.passwordCalls.empty());
  EXPECT_EQ(dismissed, 0);
}

using Mode = PasswordSettingModel::Mode;
// The order is old password, then format, then match. With an empty old password, "bad" as the new
// one and "other" as its confirmation, all three are wrong and only pwd.oldEmpty shows. "abc"
// against "xyz" breaks format and match and reports the format. Set mode passes over the empty old
// password, so "abc" reaches the format check. The confirmation is compared exactly, so one
// trailing space is a mismatch.
INSTANTIATE_TEST_SUITE_P(
    Rows, PasswordCheckTest,
    ::testing::Values(SaveCheckRow{"old_only_spaces", Mode::change, " \t\u3000", "abc123", "abc123", "pwd.oldEmpty"},
                      SaveCheckRow{"old_checked_before_format", Mode::change, "", "bad", "other", "pwd.oldEmpty"},
                      SaveCheckRow{"format_before_match", Mode::change, "old", "abc", "xyz", "pwd.formatError"},
                      SaveCheckRow{"set_mode_skips_old", Mode::set, "", "abc", "abc", "pwd.formatError"},
                      SaveCheckRow{"confirm_trailing_space", Mode::set, "", "abc123", "abc123 ", "pwd.mismatch"}),
    [](const auto& info) { return std::string(info.param.name); });

// The emptiness check trims spaces and tabs but not line breaks, so "\n" counts as typed and is
// sent on. The old password is not held to the format rule either.
TEST_F(PasswordSettingTest, LineBreakOnlyOldPasswordIsNotEmpty) {
  auto model = screen(Mode::change);
  model->setFields(QStringLiteral("\n"), QStringLiteral("abc123"), QStringLiteral("abc123"));
  await(model->saveTask());
  ASSERT_EQ(users.passwordCalls.size(), 1u);
  EXPECT_EQ(users.passwordCalls[0].first, QStringLiteral("\n"));
}

// Trimming serves only to decide whether the old password is empty; the text sent keeps its outer
// blanks, as they may belong to the password. A change does not write the has-password setting,
// which is therefore still absent here.
TEST_F(PasswordSettingTest, ChangeSendsTheOldPasswordAsTypedAndLeavesTheSetting) {
  auto model = screen(Mode::change);
  model->setFields(QStringLiteral("  old pw "), QStringLiteral("abc123"), QStringLiteral("abc123"));
  await(model->saveTask());
  ASSERT_EQ(users.passwordCalls.size(), 1u);
  EXPECT_EQ(users.passwordCalls[0].first, QStringLiteral("  old pw "));
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(profile.toast(), ProfileToast::passwordChanged);
  EXPECT_FALSE(settings.contains(AppSettings::Key::authHasPassword));
}

// Follows the one path that writes the has-password setting. With nothing stored the mode is set,
// and after the save the same lookup gives change, so the next visit asks for the old password.
TEST_F(PasswordSettingTest, FirstPasswordRecordsThatTheAccountHasOne) {
  EXPECT_EQ(PasswordSettingModel::modeFor(settings), Mode::set);
  auto model = screen(Mode::set);
  model->setFields(QStringLiteral("ignored"), QStringLiteral("abc123"), QStringLiteral("abc123"));
  // Holds the service's reply back, so the saving state can be observed between request and
  // answer.
  ReplyGate gate;
  users.gate = &gate;
  // The task starts running at the call, so the saving flag is up before anything is awaited.
  // Keeping the task in a variable lets the test go on while the request hangs.
  auto save = model->saveTask();
  EXPECT_TRUE(model->isSaving());
  await(model->saveTask());  // a second tap while saving does nothing
  EXPECT_EQ(users.passwordCalls.size(), 1u);
  // The waiting save resumes and finishes inside this call, which is why the lines below can check
  // the end state without another await.
  gate.release();
  EXPECT_FALSE(model->isSaving());
  // Set mode sends no old password at all, even though the field held "ignored"; nullopt is
  // distinct from an empty string.
  EXPECT_EQ(users.passwordCalls[0].first, std::nullopt);
  EXPECT_TRUE(settings.boolValue(AppSettings::Key::authHasPassword));
  EXPECT_EQ(PasswordSettingModel::modeFor(settings), Mode::change);
  EXPECT_EQ(profile.toast(), ProfileToast::passwordSet);
  EXPECT_EQ(dismissed, 1);
}

struct SaveFailureRow {
  const char* name;
  // Runs as the service's answer and throws the failure under test; the row without a session
  // leaves it null and relies on the missing token.
  std::function<void()> reply;
  bool signedOut;
  QString expected;  // a key, or the detail itself
  bool isKey;
};

class PasswordFailureTest : public PasswordSettingTest, public ::testing::WithParamInterface<SaveFailureRow> {};

// Whatever the failure, the form must stay usable: no dismiss, the saving flag down again and no
// has-password setting written, so a retry starts from the same state.
TEST_P(PasswordFailureTest, ShowsTheRightTextAndStaysOpen) {
  if (GetParam().signedOut) keychain->items.clear();
  users.passwordReply = GetParam().reply;
  auto model = screen(Mode::set);
  model->setFields({}, QStringLiteral("abc123"), QStringLiteral("abc123"));
  await(model->saveTask());
  // The temporary UTF-8 bytes live until the end of this full expression, long enough for qtTrId
  // to read them. Storing the pointer first would leave it dangling.
  const QString expected = GetParam().isKey ? qtTrId(GetParam().expected.toUtf8().constData()) : GetParam().expected;
  EXPECT_EQ(toastOf(*model), expected);
  EXPECT_EQ(dismissed, 0);
  EXPECT_FALSE(model->isSaving());
  EXPECT_FALSE(settings.contains(AppSettings::Key::authHasPassword));
}

// An API error shows its own detail when it carries one, here "too weak", and falls back to
// pwd.saveFailed when it does not. A timeout and a missing session share the network text.
INSTANTIATE_TEST_SUITE_P(
    Rows, PasswordFailureTest,
    ::testing::Values(
        SaveFailureRow{"detail_without_mapped_text",
                       [] { throw APIError("pwd_weak", {}, std::string("too weak"), 422); }, false, "too weak", false},
        SaveFailureRow{"neither", [] { throw APIError("pwd_weak", {}, {}, 422); }, false, "pwd.saveFailed", true},
        SaveFailureRow{"network", [] { throw NetworkError(QNetworkReply::TimeoutError, QStringLiteral("t")); }, false,
                       "pwd.networkError", true},
        SaveFailureRow{"no_session", nullptr, true, "pwd.networkError", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each toast has its own five seconds. The first appears at 0 s and is due at 5 s; the second
// replaces it at 3 s and is due at 8 s. At 5 s the first timer must notice that the text has
// changed and leave it, otherwise the new toast would vanish after two seconds. At 8 s the second
// timer clears it.
TEST_F(PasswordSettingTest, ToastClearsAfterFiveSecondsUnlessReplacedByAnotherText) {
  auto model = screen(Mode::change);
  model->setFields({}, {}, {});
  await(model->saveTask());
  clock.advance(3s);
  model->setFields(QStringLiteral("old"), QStringLiteral("abc"), {});
  await(model->saveTask());  // another text replaces the first
  clock.advance(2s);
  EXPECT_EQ(toastOf(*model), qtTrId("pwd.formatError")) << "the first timer leaves the new text alone";
  clock.advance(3s);
  EXPECT_FALSE(model->hasToast());
}

// ---- profile menu ----

struct MenuRow {
  const char* name;
  bool loggedIn, hasPassword, email;
  // Title keys in display order; the other two sections are checked by size only.
  std::vector<QString> firstSection;
};

class ProfileMenuBuilderTest : public ::testing::TestWithParam<MenuRow> {};

// The first section varies with the account, while the others keep three and two items. That gives
// seven rows without a password item and eight with one, the totals the menu model test relies on.
TEST_P(ProfileMenuBuilderTest, Builds) {
  const auto sections = ProfileMenuBuilder::sections(GetParam().loggedIn, GetParam().hasPassword, GetParam().email);
  ASSERT_EQ(sections.size(), 3u);
  std::vector<QString> first;
  for (const auto& item : sections[0].items) first.push_back(item.titleKey);
  EXPECT_EQ(first, GetParam().firstSection);
  EXPECT_EQ(sections[1].items.size(), 3u);
  EXPECT_EQ(sections[2].items.size(), 2u);
}

// A password item needs both a login and an email account. The signed-out row passes true for the
// other two flags and the third-party row has hasPassword set, yet neither gets the item. For an
// email account, hasPassword only chooses between setPassword and changePassword.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileMenuBuilderTest,
    ::testing::Values(MenuRow{"signed_out_seven_items", false, true, true, {"profile.phoneBind", "profile.language"}},
                      MenuRow{
                          "third_party_no_password_item", true, true, false, {"profile.phoneBind", "profile.language"}},
                      MenuRow{"email_without_password",
                              true,
                              false,
                              true,
                              {"profile.phoneBind", "profile.setPassword", "profile.language"}},
                      MenuRow{"email_with_password",
                              true,
                              true,
                              true,
                              {"profile.phoneBind", "profile.changePassword", "profile.language"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The comparison is exact and case-sensitive, so "GOOGLE" still counts as email, as does an
// account with no recorded login method.
TEST(ProfileMenuBuilderLogin, OnlyGoogleAndAppleAreThirdParty) {
  EXPECT_TRUE(ProfileMenuBuilder::signsInByEmail(std::nullopt));
  EXPECT_TRUE(ProfileMenuBuilder::signsInByEmail(QStringLiteral("email")));
  EXPECT_TRUE(ProfileMenuBuilder::signsInByEmail(QStringLiteral("GOOGLE")));
  EXPECT_FALSE(ProfileMenuBuilder::signsInByEmail(QStringLiteral("google")));
  EXPECT_FALSE(ProfileMenuBuilder::signsInByEmail(QStringLiteral("apple")));
}

// Adds a menu on top of the signed-in password fixture's fakes and records what the menu asks of
// its surroundings: a login sheet, a navigation target or an invite code. The token is in the
// keychain from the start, but the menu acts as signed out until a test runs didLogin.
class ProfileMenuTest : public PasswordSettingTest {
 protected:
  ProfileMenuTest() {
    // Keeps tests from touching the real clipboard.
    profile.copyToPasteboard = [](const QString&) {};
    // As the app's wiring answers the menu: a fetch of the own invite code that the test completes.
    QObject::connect(&menu, &ProfileMenuViewModel::ownInviteCodeNeeded, [this] {
      // The request is queued rather than answered, so a test can reply early, after the timeout
      // or with no code.
      pendingFetches.push_back([this](std::optional<QString> code) { menu.ownInviteCodeArrived(code); });
    });
    QObject::connect(&menu, &ProfileMenuViewModel::authSheetRequested, [this] { ++authSheets; });
    QObject::connect(&menu, &ProfileMenuViewModel::navigationRequested, [this](const QString& nav) { navs << nav; });
  }

  std::vector<std::function<void(std::optional<QString>)>> pendingFetches;
  FakeDesktopUrlOpener opener;
  // The language callback always answers English, which is where the "en" in the link tests comes
  // from.
  ProfileMenuViewModel menu{profile,   settings, opener,
                            analytics, clock,    [] { return AppLanguage(AppLanguage::english); }};
  int authSheets = 0;
  QStringList navs;
};

// Signed out, rows 0 and 1 form the first section, so row 0 is marked first, row 1 last, and row 2
// opens a section of three and is not last. Login by email inserts the password item at index 1
// and moves language to index 2.
TEST_F(ProfileMenuTest, RowsFollowTheSignInState) {
  auto* rows = menu.menu();
  EXPECT_EQ(rows->rowCount(), 7);
  EXPECT_TRUE(rows->data(rows->index(0), ProfileMenuModel::FirstRole).toBool());
  EXPECT_TRUE(rows->data(rows->index(1), ProfileMenuModel::LastRole).toBool());
  EXPECT_FALSE(rows->data(rows->index(2), ProfileMenuModel::LastRole).toBool());
  EXPECT_EQ(rows->data(rows->index(0), ProfileMenuModel::ActionRole).toString(), QStringLiteral("phoneBind"));
  EXPECT_EQ(rows->data(rows->index(1), ProfileMenuModel::NavRole).toString(), QStringLiteral("language"));
  settings.setText(AppSettings::Key::authLoginMethod, QStringLiteral("email"));
  // Login alone must rebuild the rows; the count is read next without a refresh.
  await(profile.didLogin(QStringLiteral("tok")));
  EXPECT_EQ(rows->rowCount(), 8);
  EXPECT_EQ(rows->data(rows->index(1), ProfileMenuModel::TitleKeyRole).toString(),
            QStringLiteral("profile.setPassword"));
  settings.setBool(AppSettings::Key::authHasPassword, true);
  // The setting was written directly to the store, so the menu is asked to read it again before
  // the title is checked.
  menu.refresh();
  EXPECT_EQ(rows->data(rows->index(1), ProfileMenuModel::TitleKeyRole).toString(),
            QStringLiteral("profile.changePassword"));
}

// Two taps leave two events, so a tap is recorded even when it only leads to the login sheet. Only
// the signed-in tap navigates.
TEST_F(ProfileMenuTest, PhoneBindRecordsThenNavigatesOrAsksToSignIn) {
  menu.perform(QStringLiteral("phoneBind"));
  EXPECT_EQ(authSheets, 1);
  EXPECT_TRUE(navs.isEmpty());
  await(profile.didLogin(QStringLiteral("tok")));
  menu.perform(QStringLiteral("phoneBind"));
  EXPECT_EQ(navs, QStringList{QStringLiteral("phoneBind")});
  ASSERT_EQ(analytics.events.size(), 2u);
  EXPECT_EQ(analytics.events[0].first, QStringLiteral("phone_bind_click"));
  EXPECT_TRUE(analytics.events[0].second.isEmpty());
}

TEST_F(ProfileMenuTest, FeedbackIsAMailtoLinkWithLocalizedSubjectAndBody) {
  await(profile.didLogin(QStringLiteral("tok")));
  menu.perform(QStringLiteral("feedback"));
  ASSERT_EQ(opener.opened.size(), 1);
  const QUrl url = opener.opened[0];
  EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), qtTrId("profile.feedbackSubject"));
  // The two-argument form of arg replaces both places in one pass, so a percent sign inside the
  // version could not be mistaken for a placeholder.
  EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
            qtTrId("profile.feedbackBody").arg(profile.appVersion(), QStringLiteral("u-1")));
  // Pins the exact encoding: a space becomes %20 rather than a plus, which mail programs would
  // show literally, each Chinese character becomes its three UTF-8 bytes, and the line break
  // becomes %0A.
  EXPECT_EQ(ProfileMenuViewModel::feedbackMailLink(QStringLiteral("a@b.c"), QStringLiteral("Hi there"),
                                                   QStringLiteral("版本\n1")),
            QStringLiteral("mailto:a@b.c?subject=Hi%20there&body=%E7%89%88%E6%9C%AC%0A1"));
}

// Runs without a login, so these links must not depend on one.
TEST_F(ProfileMenuTest, WebsiteOpensTheHomePageInTheAppLanguage) {
  menu.perform(QStringLiteral("website"));
  ASSERT_EQ(opener.opened.size(), 1);
  EXPECT_EQ(opener.opened[0].scheme(), QStringLiteral("https"));
  EXPECT_EQ(QUrlQuery(opener.opened[0]).queryItemValue(QStringLiteral("lang")), QStringLiteral("en"));
  EXPECT_TRUE(menu.helpPageURL().endsWith(QStringLiteral("/help?lang=en")));
}

// With a code already known, share skips the preparing state and asks for no fetch.
TEST_F(ProfileMenuTest, StoredCodeOpensThePickerAtOnce) {
  menu.setOwnInviteCode(QStringLiteral("ABC123"));
  menu.perform(QStringLiteral("share"));
  EXPECT_EQ(menu.sharePosterCode(), QStringLiteral("ABC123"));
  EXPECT_FALSE(menu.isPreparingSharePoster());
  EXPECT_TRUE(pendingFetches.empty());
}

// Steps up to the limit: nothing shows at 9,999 ms, and one more millisecond ends the wait with a
// toast. Giving up ends only the waiting state, so the fetch may still deliver and open the
// picker.
TEST_F(ProfileMenuTest, ShareWaitsTenSecondsAndALateCodeStillOpensThePicker) {
  menu.shareApp();
  EXPECT_TRUE(menu.isPreparingSharePoster());
  menu.shareApp();  // one preparation at a time
  ASSERT_EQ(pendingFetches.size(), 1u);
  clock.advance(9999ms);
  EXPECT_FALSE(profile.hasToast());
  clock.advance(1ms);
  EXPECT_FALSE(menu.isPreparingSharePoster());
  EXPECT_EQ(profile.toast(), ProfileToast::inviteLinkUnavailable);
  pendingFetches[0](QStringLiteral("LATE42"));
  EXPECT_EQ(menu.sharePosterCode(), QStringLiteral("LATE42"));
}

// Counting starts after the timeout toast is up. Its removal five seconds later is the first
// change and the toast for the empty answer is the second, which proves that it was raised anew
// and not merely left standing.
TEST_F(ProfileMenuTest, AFetchWithoutCodeShowsTheToastAgain) {
  menu.shareApp();
  clock.advance(10s);
  int toasts = 0;
  QObject::connect(&profile, &ProfileViewModel::toastChanged, [&] { ++toasts; });
  clock.advance(5s);  // the first toast goes
  pendingFetches[0](std::nullopt);
  EXPECT_EQ(profile.toast(), ProfileToast::inviteLinkUnavailable);
  EXPECT_EQ(toasts, 2);
  EXPECT_EQ(menu.sharePosterCode(), QString());
}

TEST_F(ProfileMenuTest, ACodeInTimeCancelsTheTimeout) {
  menu.shareApp();
  pendingFetches[0](QStringLiteral("QUICK1"));
  EXPECT_FALSE(menu.isPreparingSharePoster());
  EXPECT_EQ(menu.sharePosterCode(), QStringLiteral("QUICK1"));
  // Goes well past the ten-second limit; a timer left running would raise the unavailable toast
  // here.
  clock.advance(20s);
  EXPECT_FALSE(profile.hasToast());
}

}  // namespace
