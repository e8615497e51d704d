#pragma once

#include "Platform/DesktopUrlOpening.h"

#include <QList>
#include <QSet>

// Records what would have been opened. Schemes listed in registeredSchemes (plus web and mail)
// count as openable; openResult decides what openURL answers, at once.
class FakeDesktopUrlOpener final : public DesktopUrlOpening {
 public:
  bool canOpenURL(const QUrl& url) override {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto" || registeredSchemes.contains(scheme);
  }
  QCoro::Task<bool> openURL(QUrl url) override {
    opened.append(url);
    co_return openResult;
  }

  QSet<QString> registeredSchemes;
  bool openResult = true;
  QList<QUrl> opened;
};
