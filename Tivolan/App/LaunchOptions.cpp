#include "App/LaunchOptions.h"

#include "API/TextTrim.h"

#include <QCommandLineParser>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcLaunch, "tivolan.app.launch")

// The app's options, declared once for parsing and for the help text.
struct Parser {
  QCommandLineParser parser;
  const QCommandLineOption render{QStringLiteral("render-png"), QStringLiteral("Render a view to FILE and exit."),
                                  QStringLiteral("FILE")};
  const QCommandLineOption lang{QStringLiteral("lang"), QStringLiteral("Language: zh-Hans, zh-Hant or en."),
                                QStringLiteral("code")};
  const QCommandLineOption view{QStringLiteral("view"), QStringLiteral("QML view to render (URL or file)."),
                                QStringLiteral("url")};
  const QCommandLineOption size{QStringLiteral("size"), QStringLiteral("Size of the rendered view."),
                                QStringLiteral("WxH")};
  const QCommandLineOption screen{QStringLiteral("screen"),
                                  QStringLiteral("Main window state to render: splash, consent, connect or profile."),
                                  QStringLiteral("name")};
  const QCommandLineOption control{QStringLiteral("test-control"),
                                   QStringLiteral("Take commands on standard input (benchmarks, scripts).")};

  Parser() {
    parser.setApplicationDescription(
        QStringLiteral("Tivolan: connects through the vesk-client tunnel core and points the system proxy at it."));
    parser.addHelpOption();
    parser.addOptions({render, lang, view, size, screen, control});
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("URLs to open (zelvo: returns)."),
                                 QStringLiteral("[url...]"));
  }
};

// Qt's own options, which the application object takes out of the command line when it is made.
// The command line is read before that (a bad option is named even where no display can be
// opened), so they are passed over here as Qt reads them: one dash or two, a value in the next
// argument, for two of them also after "=". The X11 ones count everywhere: there they would
// otherwise fail a launch on X11.
struct ToolkitOption {
  QLatin1StringView name;
  bool takesValue;
  bool valueAfterEquals = false;
};
constexpr ToolkitOption toolkitOptions[] = {
    {QLatin1StringView("platform"), true},
    {QLatin1StringView("platformpluginpath"), true},
    {QLatin1StringView("platformtheme"), true},
    {QLatin1StringView("plugin"), true},
    {QLatin1StringView("qwindowgeometry"), true},
    {QLatin1StringView("qwindowicon"), true},
    {QLatin1StringView("qwindowtitle"), true},
    {QLatin1StringView("session"), true},
    {QLatin1StringView("style"), true, true},
    {QLatin1StringView("qmljsdebugger"), true, true},
    {QLatin1StringView("reverse"), false},
    {QLatin1StringView("testability"), false},
    // X11.
    {QLatin1StringView("display"), true},
    {QLatin1StringView("geometry"), true},
    {QLatin1StringView("title"), true},
    {QLatin1StringView("icon"), true},
    {QLatin1StringView("name"), true},
    {QLatin1StringView("visual"), true},
    {QLatin1StringView("nograb"), false},
    {QLatin1StringView("dograb"), false},
};

// The arguments without Qt's own options and their values.
QStringList withoutToolkitOptions(const QStringList& arguments) {
  QStringList kept;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    QStringView name = QStringView(argument).mid(argument.startsWith(u"--") ? 2 : 1);
    const qsizetype equals = name.indexOf(u'=');
    if (equals >= 0) name = name.left(equals);
    const auto* option = std::find_if(std::begin(toolkitOptions), std::end(toolkitOptions),
                                      [&](const ToolkitOption& known) { return name == known.name; });
    const bool toolkit = i > 0 && argument.startsWith(u'-') && option != std::end(toolkitOptions) &&
                         (equals < 0 || option->valueAfterEquals);
    if (!toolkit) {
      kept << argument;
      continue;
    }
    if (option->takesValue && equals < 0) ++i;
  }
  return kept;
}

}  // namespace

bool LaunchOptions::asksForHelp(const QStringList& arguments) {
  const auto isHelp = [](const QString& argument) {
    return argument == u"--help" || argument == u"-h" || argument == u"-?" || argument == u"--help-all";
  };
  return std::any_of(arguments.begin() + std::min<qsizetype>(1, arguments.size()), arguments.end(), isHelp);
}

QString LaunchOptions::helpText() { return Parser().parser.helpText(); }

LaunchOptions LaunchOptions::parse(const QStringList& arguments) {
  Parser declared;
  auto& parser = declared.parser;
  const auto& render = declared.render;
  const auto& lang = declared.lang;
  const auto& view = declared.view;
  const auto& size = declared.size;
  const auto& screen = declared.screen;
  const auto& control = declared.control;
  if (!parser.parse(withoutToolkitOptions(arguments))) throw std::invalid_argument(parser.errorText().toStdString());

  LaunchOptions options;
  if (parser.isSet(render)) options.renderPng = parser.value(render);
  options.testControl = parser.isSet(control);
  if (parser.isSet(lang)) {
    const auto code = parser.value(lang);
    if (code != u"zh-Hans" && code != u"zh-Hant" && code != u"en") {
      throw std::invalid_argument("--lang takes zh-Hans, zh-Hant or en");
    }
    options.language = code;
  }
  if (parser.isSet(view)) options.view = QUrl::fromUserInput(parser.value(view), QStringLiteral("."));
  if (parser.isSet(size)) {
    static const QRegularExpression pattern(QStringLiteral("^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$"));
    const auto match = pattern.match(parser.value(size));
    if (!match.hasMatch()) throw std::invalid_argument("--size takes WxH, for example 400x720");
    options.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
  }
  if (parser.isSet(screen)) {
    static const QStringList screens{QStringLiteral("splash"), QStringLiteral("consent"), QStringLiteral("connect"),
                                     QStringLiteral("profile")};
    options.screen = parser.value(screen);
    if (!screens.contains(options.screen))
      throw std::invalid_argument("--screen takes splash, consent, connect or profile");
  }
  // A link the desktop hands over is outside input: a malformed one is dropped like any URL the app
  // does not know, and the launch goes on (starts, or hands over to the running app).
  for (const QString& text : parser.positionalArguments()) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
      qCWarning(lcLaunch).noquote() << "ignored an opened link that is not a valid URL:"
                                    << TextTrim::urlForLog(QUrl(text));
      continue;
    }
    options.urls.append(url);
  }
  return options;
}
