#pragma once

#include "Platform/DesktopUrlOpening.h"

class CommandRunner;

// Opens through QDesktopServices. On Linux a scheme counts as openable when xdg-mime names a
// handler for x-scheme-handler/<scheme>; elsewhere QDesktopServices is the only judge.
class DesktopUrlOpener final : public DesktopUrlOpening {
 public:
  explicit DesktopUrlOpener(CommandRunner& runner) : m_runner(runner) {}

  bool canOpenURL(const QUrl& url) override;
  bool openURL(const QUrl& url) override;

 private:
  CommandRunner& m_runner;
};
