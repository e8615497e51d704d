#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The command line of the app. Without --render-png it runs normally; with it, it renders one view
// to a PNG and exits, touching neither the user's settings nor the keychain.
struct LaunchOptions {
  std::optional<QString> renderPng;  // --render-png FILE
  std::optional<QString> language;   // --lang zh-Hans | zh-Hant | en
  QUrl view;                         // --view URL (default: the main window)
  QSize size;                        // --size WxH
  QString screen;                    // --screen splash|consent|connect|profile (main window pictures)
  QList<QUrl> urls;                  // URLs the desktop opens the app with (positional; malformed ones left out)
  bool testControl = false;          // --test-control: commands on standard input (TestControl)

  // Throws std::invalid_argument with a readable reason for a bad option.
  static LaunchOptions parse(const QStringList& arguments);
  // -h, --help or -? anywhere after the program name; answered before the application starts, so
  // it needs no display.
  static bool asksForHelp(const QStringList& arguments);
  static QString helpText();
};
