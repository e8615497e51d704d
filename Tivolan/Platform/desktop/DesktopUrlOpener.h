#pragma once

#include "Platform/DesktopUrlOpening.h"

#include <QString>

class CommandRunner;

// Opens through the desktop's opener program (xdg-open; open on macOS), run with the URL as its
// one argument and watched to its end: its exit status says whether anything took the URL, which
// QDesktopServices cannot tell (it reports success once the opener has started). On Linux a scheme
// counts as openable when xdg-mime names a handler for x-scheme-handler/<scheme>; elsewhere every
// scheme does.
class DesktopUrlOpener final : public DesktopUrlOpening {
 public:
  static QString defaultOpener();

  // `opener`: the program to run, by name (looked up on PATH) or by path.
  explicit DesktopUrlOpener(CommandRunner& runner, QString opener = defaultOpener())
      : m_runner(runner), m_opener(std::move(opener)) {}

  bool canOpenURL(const QUrl& url) override;
  QCoro::Task<bool> openURL(QUrl url) override;

 private:
  CommandRunner& m_runner;
  QString m_opener;
};
