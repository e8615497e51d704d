#include "App/LaunchOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <stdexcept>

LaunchOptions LaunchOptions::parse(const QStringList& arguments) {
  QCommandLineParser parser;
  const QCommandLineOption render(QStringLiteral("render-png"), QStringLiteral("Render a view to FILE and exit."),
                                  QStringLiteral("FILE"));
  const QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("Language: zh-Hans, zh-Hant or en."),
                                QStringLiteral("code"));
  const QCommandLineOption view(QStringLiteral("view"), QStringLiteral("QML view to render (URL or file)."),
                                QStringLiteral("url"));
  const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Size of the rendered view."),
                                QStringLiteral("WxH"));
  const QCommandLineOption screen(QStringLiteral("screen"),
                                  QStringLiteral("Main window state to render: splash, consent, connect or profile."),
                                  QStringLiteral("name"));
  const QCommandLineOption control(QStringLiteral("test-control"),
                                   QStringLiteral("Take commands on standard input (benchmarks, scripts)."));
  parser.addOptions({render, lang, view, size, screen, control});
  parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("URLs to open (zelvo: returns)."),
                               QStringLiteral("[url...]"));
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
    if (!screens.contains(options.screen)) throw std::invalid_argument("--screen takes splash, consent, connect or profile");
  }
  for (const QString& text : parser.positionalArguments()) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) throw std::invalid_argument("not a URL: " + text.toStdString());
    options.urls.append(url);
  }
  return options;
}
