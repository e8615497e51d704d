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
  if (!parser.parse(arguments)) throw std::invalid_argument(parser.errorText().toStdString());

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
