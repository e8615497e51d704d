#include "Platform/desktop/DesktopUrlOpener.h"

#include "Platform/CommandRunner.h"

#include <qcoro/qcorofuture.h>
#include <QFuture>
#include <QLoggingCategory>
#include <QProcess>
#include <QPromise>
#include <QRegularExpression>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcOpener, "tivolan.platform.urlOpener")

bool alwaysHandled(const QString& scheme) { return scheme == u"http" || scheme == u"https" || scheme == u"mailto"; }

}  // namespace

QString DesktopUrlOpener::defaultOpener() {
#ifdef Q_OS_MACOS
  return QStringLiteral("/usr/bin/open");
#else
  return QStringLiteral("xdg-open");
#endif
}

bool DesktopUrlOpener::canOpenURL(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme.isEmpty()) return false;
  if (alwaysHandled(scheme)) return true;
#ifdef Q_OS_LINUX
  // The scheme goes into one argv element; a scheme is letters, digits, "+", "-" and "." only.
  static const QRegularExpression schemeSyntax(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
  if (!schemeSyntax.match(scheme).hasMatch()) return false;
  const QString handler =
      m_runner
          .run(QStringLiteral("xdg-mime"),
               {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme},
               CommandRunner::Output::standardOutputOnly)
          .trimmed();
  return handler.endsWith(QStringLiteral(".desktop"));
#else
  return true;
#endif
}

QCoro::Task<bool> DesktopUrlOpener::openURL(QUrl url) {
  // The URL is the opener's one argument and no shell reads it. With its scheme in front it begins
  // with a letter, so the opener cannot take it for an option.
  if (!url.isValid() || url.scheme().isEmpty()) co_return false;
  const QString scheme = url.scheme();

  auto outcome = std::make_shared<QPromise<bool>>();
  QFuture<bool> answered = outcome->future();
  outcome->start();
  // Not owned by this call: in its generic mode the opener runs as long as the browser it starts
  // (one that was not running yet), and ending the opener would end the browser. It deletes itself
  // once it has ended, and it is left running when the app quits.
  auto* process = new QProcess;
  process->setProgram(m_opener);
  process->setArguments({url.toString(QUrl::FullyEncoded)});
  // What the opener says on standard error is the log's; nothing waits on its input or output.
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const auto answer = [outcome, process](bool opened) {
    if (outcome->future().isFinished()) return;
    outcome->addResult(opened);
    outcome->finish();
    process->deleteLater();
  };
  QObject::connect(process, &QProcess::finished, process,
                   [answer, program = m_opener, scheme](int code, QProcess::ExitStatus status) {
                     const bool opened = status == QProcess::NormalExit && code == 0;
                     if (!opened)
                       qCWarning(lcOpener).noquote()
                           << program << "took no link with scheme" << scheme
                           << (status == QProcess::CrashExit ? QStringLiteral("(it crashed)")
                                                             : QStringLiteral("(exit status %1)").arg(code));
                     answer(opened);
                   });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [answer, program = m_opener](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart) return;
                     qCWarning(lcOpener).noquote() << program << "could not be started";
                     answer(false);
                   });
  process->start();
  co_return co_await answered;
}
