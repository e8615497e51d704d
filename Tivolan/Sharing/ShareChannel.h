#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// A place to share to: a messaging program reached through its URL scheme, or "more" (the
// desktop's share picker). Channels are equal when their ids are.
struct ShareChannel {
  Q_GADGET
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(QString title MEMBER title CONSTANT)
  Q_PROPERTY(QString titleKey MEMBER titleKey CONSTANT)

 public:
  QString id;  // also the analytics value
  QString title;
  QString scheme;      // empty: no program to look for
  QString linkPrefix;  // empty: no direct link
  QString titleKey;    // empty: `title` is shown as it is

  // The program's link carrying `text`, everything but letters, marks and digits escaped.
  std::optional<QUrl> directURL(const QString& text) const;

  static const QList<ShareChannel>& all();  // Telegram, X, WhatsApp
  static const ShareChannel& more();
  // A drawer's channels as QML reads them.
  static QVariantList toVariantList(const QList<ShareChannel>& channels);

  bool operator==(const ShareChannel& other) const { return id == other.id; }
};

Q_DECLARE_METATYPE(ShareChannel)
