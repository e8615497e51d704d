// Renders every account screen in its states to PNG with the real view models on fake services,
// in the language whose compiled texts ACCOUNT_QM names, into ACCOUNT_PNG_DIR.
#include "API/APIError.h"
#include "API/AppSettings.h"
#include "Account/AccountScreens.h"
#include "Account/PasswordSettingModel.h"
#include "Account/PhoneBindService.h"
#include "Account/PhoneBindViewModel.h"
#include "Account/ProfileMenuViewModel.h"
#include "Account/ProfileViewModel.h"
#include "AccountFakes.h"
#include "App/ViewRenderer.h"
#include "Design/HanFont.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeDesktopUrlOpener.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

// The tests put view models built over one set of fakes into a state, by signing in or filling
// fields, then load the QML view around them. The models share a settings file, user service and
// clock, so the steps of a test build on each other and their order decides what later pictures
// show. Most states go through render, which saves and checks a picture; two tests open a live
// window instead, to watch a layout change and to press Return. The main function sets up style,
// texts and font before the tests and joins the saved pictures into one sheet afterwards.
Q_IMPORT_QML_PLUGIN(Tivolan_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)

namespace {

// Pictures are checked against exactly this size, and the contact sheet halves it to cells of 201
// by 390.
const QSize kWindow(402, 780);

// The app language of this run, from the name of its compiled texts.
int languageOfRun() {
  // The search covers the whole path, folders included. A name with zh_Hant gives traditional
  // Chinese; an unset variable or any other name gives English.
  const QString qm = qEnvironmentVariable("ACCOUNT_QM");
  if (qm.contains(QStringLiteral("zh_Hans"))) return AppLanguage::simplifiedChinese;
  if (qm.contains(QStringLiteral("zh_Hant"))) return AppLanguage::traditionalChinese;
  return AppLanguage::english;
}

// Sending a code succeeds here, so the bind is the step that fails.
class FakeRefusingPhoneService final : public PhoneBindServiceProtocol {
 public:
  QCoro::Task<> sendCode(QString, QString) override { co_return; }
  QCoro::Task<PhoneBindResponse> bindPhone(QString, QString, QString, QString) override {
    throw APIError("bad_code", {}, {}, 400);
    // Never reached, but it makes the function a coroutine: the exception is then kept in the task
    // and comes out where the task is awaited, not at the call.
    co_return PhoneBindResponse{};
  }
};

// The default is relative, so it lands under the working directory of the run.
QString outDir() { return qEnvironmentVariable("ACCOUNT_PNG_DIR", QStringLiteral("pictures/account")); }

// GoogleTest builds a new fixture for each test, so a sign-in or setting from one test does not
// reach the next.
class AccountRenders : public ::testing::Test {
 protected:
  AccountRenders() {
    // The constructor body runs after the member initialisers, so the view models already exist
    // when the token is stored.
    keychain->items[KeychainManaging::Key::token] = QStringLiteral("tok");
    users.me = [] { return UserResponse{.uid = "84213507"}; };
    profile.copyToPasteboard = [](const QString&) {};
    QDir().mkpath(outDir());
    // The view URLs start at this same resource root, so the modules they import are looked up
    // beside them.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  }

  // The variant holds the bare pointer and does not own it: the object must outlive the view that
  // uses it.
  QVariant object(QObject* value) { return QVariant::fromValue(value); }

  // Renders and checks the picture is not empty: some pixels differ from the top-left one.
  void render(const char* view, const QVariantMap& properties, const char* name) {
    const QString path = outDir() + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
    ViewRenderer(engine).renderToPng(QUrl(QStringLiteral("qrc:/qt/qml/Tivolan/Account/") + QString::fromLatin1(view)),
                                     properties, path, kWindow);
    // The picture is read back from disk, so a missing or unreadable file shows up as a null
    // image. The assertion then leaves render only; the calling test goes on.
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_EQ(image.size(), kWindow) << name;
    int differing = 0;
    // Every seventh pixel each way is enough: 58 columns by 112 rows, 6496 samples, of which at
    // least 51 must differ.
    for (int y = 0; y < image.height(); y += 7)
      for (int x = 0; x < image.width(); x += 7) differing += image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_GT(differing, 50) << name << " looks blank";
  }

  void signIn(bool member) {
    // The flag is captured by value because the lambda stays in the fake after signIn has
    // returned.
    users.benefit = [member] { return BenefitResponse{member, "2026-12-31", std::nullopt}; };
    settings.setText(AppSettings::Key::authLoginMethod, QStringLiteral("email"));
    // The benefit answer and login method are set before this, and the login is awaited, so the
    // refresh below sees the finished state.
    await(profile.didLogin(QStringLiteral("tok")));
    menu.refresh();
  }

  // Members are built in this order and destroyed in reverse. What a later member refers to, such
  // as the folder of the settings file or the profile behind the menu, must stay above it.
  QQmlEngine engine;
  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
  FakeClock clock;
  FakeUserService users;
  RecordingAnalytics analytics;
  FakeDesktopUrlOpener opener;
  std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();
  ProfileViewModel profile{&users, keychain, nullptr, analytics, settings, clock};
  // The callback answers English in every run, whatever ACCOUNT_QM names. The phone view gets the
  // run's language as a property of its own instead.
  ProfileMenuViewModel menu{profile,   settings, opener,
                            analytics, clock,    [] { return AppLanguage(AppLanguage::english); }};
  AccountScreens screens{
      profile, settings, clock, analytics, keychain, nullptr, [] { return AppLanguage(AppLanguage::english); }};
  // The same screens over a phone service that refuses every bind.
  std::shared_ptr<FakeRefusingPhoneService> refusingService = std::make_shared<FakeRefusingPhoneService>();
  // It shares the profile, settings and keychain with the screens above, so one signIn serves
  // both.
  AccountScreens refusing{profile,
                          settings,
                          clock,
                          analytics,
                          keychain,
                          [this] { return refusingService; },
                          [] { return AppLanguage(AppLanguage::english); }};
};

TEST_F(AccountRenders, ProfilePage) {
  // This picture has to come first, since nothing in the test signs out again.
  render("ProfileView.qml", {{"profile", object(&profile)}, {"menu", object(&menu)}, {"screens", object(&screens)}},
         "profile-signed-out");
  signIn(false);
  render("ProfileView.qml", {{"profile", object(&profile)}, {"menu", object(&menu)}, {"screens", object(&screens)}},
         "profile-no-membership");
  signIn(true);
  render("ProfileView.qml", {{"profile", object(&profile)}, {"menu", object(&menu)}, {"screens", object(&screens)}},
         "profile-member");
  settings.setBool(AppSettings::Key::authHasPassword, true);
  settings.setText(AppSettings::Key::authLoginMethod, QStringLiteral("google"));
  // The menu is refreshed after both settings are written and before the picture, as signIn does.
  menu.refresh();
  render("ProfileView.qml", {{"profile", object(&profile)}, {"menu", object(&menu)}, {"screens", object(&screens)}},
         "profile-member-google");
}

TEST_F(AccountRenders, AccountEditSheet) {
  signIn(true);
  render("AccountEditSheet.qml", {{"profile", object(&profile)}}, "account-edit-member");
  // The second sign-in replaces the membership answer of the first on the same profile.
  signIn(false);
  render("AccountEditSheet.qml", {{"profile", object(&profile)}}, "account-edit-no-membership");
}

TEST_F(AccountRenders, PasswordScreen) {
  signIn(true);
  // Made without a parent, so the test owns it and deletes it at the end.
  auto* setModel = screens.makePasswordModel(nullptr);
  render("PasswordSettingView.qml", {{"model", object(setModel)}}, "password-set");
  // Written after the first picture and before the second model is made: this flag is what
  // separates the two forms.
  settings.setBool(AppSettings::Key::authHasPassword, true);
  std::unique_ptr<PasswordSettingModel> change(screens.makePasswordModel(nullptr));
  render("PasswordSettingView.qml", {{"model", object(change.get())}}, "password-change");
  // The last two values are equal, so a mismatch cannot be the cause of the error in the picture.
  change->setFields(QStringLiteral("old"), QStringLiteral("abc"), QStringLiteral("abc"));
  await(change->saveTask());
  render("PasswordSettingView.qml", {{"model", object(change.get())}}, "password-change-format-error");
  delete setModel;
}

TEST_F(AccountRenders, PhoneBindScreen) {
  signIn(true);
  std::unique_ptr<PhoneBindViewModel> model(screens.makePhoneBindModel(nullptr));
  render("PhoneBindView.qml", {{"language", languageOfRun()}, {"viewModel", object(model.get())}}, "phone-bind-empty");
  // Seven digits starting with 2, against the eleven starting with 1 that serve as the well-formed
  // number below.
  model->setPhoneDigits(QStringLiteral("2381234"));
  render("PhoneBindView.qml", {{"language", languageOfRun()}, {"viewModel", object(model.get())}},
         "phone-bind-malformed");
  model->setPhoneDigits(QStringLiteral("13812345678"));
  await(model->sendCode());  // no service: acts as a sent code, the countdown runs
  // The fake clock is moved by hand, so the picture does not depend on how long rendering takes.
  clock.advance(std::chrono::seconds(13));
  model->setCode(QStringLiteral("1234"));
  render("PhoneBindView.qml", {{"language", languageOfRun()}, {"viewModel", object(model.get())}},
         "phone-bind-countdown");
  render("PhoneBindView.qml",
         {{"language", languageOfRun()}, {"viewModel", object(model.get())}, {"showAreaSheet", true}},
         "phone-bind-area-picker");

  // A new model with no digits typed, so the number from the steps above cannot show beside the
  // bound one.
  std::unique_ptr<PhoneBindViewModel> bound(screens.makePhoneBindModel(nullptr));
  render("PhoneBindView.qml",
         {{"language", languageOfRun()},
          {"viewModel", object(bound.get())},
          {"boundPhone", QStringLiteral("+8613812345678")}},
         "phone-bind-bound");

  // A refused bind shows its field error under the form.
  std::unique_ptr<PhoneBindViewModel> failed(refusing.makePhoneBindModel(nullptr));
  // Both fields are filled although no code was sent, so that submit gets as far as the refusing
  // service.
  failed->setPhoneDigits(QStringLiteral("13812345678"));
  failed->setCode(QStringLiteral("123456"));
  await(failed->submit());
  render("PhoneBindView.qml", {{"language", languageOfRun()}, {"viewModel", object(failed.get())}}, "phone-bind-error");
}

// Signing in on a page that is already on screen, as after the sign-in sheet: the identity row moves
// from the centre to the left edge and a long account ID ends before the copy button.
TEST_F(AccountRenders, ProfilePageSignedInWhileShown) {
  QQuickView view(&engine, nullptr);
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  // Initial properties apply while the root object is created, so they must be set before the
  // source.
  view.setInitialProperties({{"profile", object(&profile)}, {"menu", object(&menu)}, {"screens", object(&screens)}});
  view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tivolan/Account/ProfileView.qml")));
  ASSERT_EQ(view.status(), QQuickView::Ready);
  view.resize(kWindow);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  auto* identity = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("profile_identity"));
  ASSERT_TRUE(identity);
  EXPECT_GT(identity->x(), 100) << "signed out, the row is centred";

  // Swapped before signing in, because the login asks for the user. This ID has 14 characters
  // against the usual 8.
  users.me = [] { return UserResponse{.uid = "u_6186042444a6"}; };
  signIn(true);
  // Lets pending events run, so that the new layout is in place before positions are read.
  QTest::qWait(0);
  auto* copy = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("profile_copy"));
  ASSERT_TRUE(copy && copy->isVisible());
  EXPECT_EQ(identity->x(), 0);
  // Both edges are taken in scene coordinates, as the two items need not have the same parent.
  const qreal identityRight = identity->mapToScene(QPointF(identity->width(), 0)).x();
  EXPECT_LT(identityRight, copy->mapToScene(QPointF(0, 0)).x());
  EXPECT_TRUE(view.grabWindow().save(outDir() + QStringLiteral("/profile-signed-in-while-shown.png")));
}

// Return in a form's field submits it as its button does: the password screen saves (and shows
// the format error of a short password), the phone screen binds (and shows the service's refusal).
TEST_F(AccountRenders, ReturnSubmitsTheForm) {
  signIn(true);
  settings.setBool(AppSettings::Key::authHasPassword, true);
  std::unique_ptr<PasswordSettingModel> password(screens.makePasswordModel(nullptr));
  // The refusing screens are used because the field error is the visible sign that the form was
  // submitted.
  std::unique_ptr<PhoneBindViewModel> phone(refusing.makePhoneBindModel(nullptr));

  struct Row {
    const char* name;
    const char* view;
    QVariantMap properties;
    const char* field;  // the field typed into last, by its object name
    std::function<void()> fill;
    // Must be false once the fields are filled and turn true after Return.
    std::function<bool()> submitted;
  };
  const Row rows[] = {
      {"password, Return in the confirmation",
       "PasswordSettingView.qml",
       {{"model", object(password.get())}},
       "password_confirm",
       [&] { password->setFields(QStringLiteral("old"), QStringLiteral("abc"), QStringLiteral("abc")); },
       [&] { return password->hasToast(); }},
      {"phone, Return in the code",
       "PhoneBindView.qml",
       {{"viewModel", object(phone.get())}},
       "phoneBind.codeField",
       [&] {
         phone->setPhoneDigits(QStringLiteral("13812345678"));
         phone->setCode(QStringLiteral("123456"));
       },
       [&] { return !phone->fieldErrorText().isEmpty(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // The models live outside the loop and so outlast each view that is given them.
    view.setInitialProperties(row.properties);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tivolan/Account/") + QString::fromLatin1(row.view)));
    ASSERT_EQ(view.status(), QQuickView::Ready);
    view.resize(kWindow);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* field = view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(row.field));
    ASSERT_TRUE(field);
    // The password row is a frame around its text field: focus the input inside it.
    if (!field->inherits("QQuickTextInput"))
      for (QQuickItem* child : field->childItems())
        if (child->inherits("QQuickTextInput")) field = child;
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    row.fill();
    // Shows that filling the fields does not submit by itself, so the change seen below comes from
    // the key.
    ASSERT_FALSE(row.submitted());
    QTest::keyClick(&view, Qt::Key_Return);
    // The wait ends as soon as the condition holds; 5000 ms is only the limit.
    EXPECT_TRUE(QTest::qWaitFor(row.submitted, 5000));
  }
}

// All pictures of the run side by side at half size, for looking them over at once.
void writeContactSheet() {
  QDir dir(outDir());
  // Takes every PNG in the folder, also those of earlier runs, but leaves out an earlier contact
  // sheet so that it is not drawn into the new one.
  const QStringList names = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)
                                .filter(QRegularExpression(QStringLiteral("^(?!contact-sheet)")));
  if (names.isEmpty()) return;
  const int columns = 5;
  const QSize cell = kWindow / 2;
  // Rounds up: the 16 pictures of a full run give (16 + 4) / 5 = 4 rows, a sheet of 1005 by 1560.
  const int rows = static_cast<int>((names.size() + columns - 1) / columns);
  QImage sheet(cell.width() * columns, cell.height() * rows, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int i = 0; i < names.size(); ++i) {
    // Fills row by row: picture 7 goes to column 2 of row 1, at 402, 390.
    painter.drawImage(QRect(QPoint((i % columns) * cell.width(), (i / columns) * cell.height()), cell),
                      QImage(dir.filePath(names[i])));
  }
  // Painting must be finished before the image is saved.
  painter.end();
  sheet.save(dir.filePath(QStringLiteral("contact-sheet.png")));
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when the application object is built, so this comes first. A value
  // already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The style has to be chosen before any QML that imports the controls is loaded.
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  // Installing does not pass ownership, so the translator lives here until the tests are over.
  QTranslator translator;
  const QString qm = qEnvironmentVariable("ACCOUNT_QM");
  if (!qm.isEmpty() && translator.load(qm)) QCoreApplication::installTranslator(&translator);
  HanFont::apply(languageOfRun() == AppLanguage::traditionalChinese);  // as the app's translator does
  ::testing::InitGoogleTest(&argc, argv);
  // The status is kept so that the sheet is also written after failed tests and the exit code
  // still reports them.
  const int status = RUN_ALL_TESTS();
  writeContactSheet();
  return status;
}
