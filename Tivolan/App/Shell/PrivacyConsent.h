#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

class AppSettings;

// The consent card's state: whether the user agreed to the privacy terms ("hasAgreedPrivacy", kept
// across launches), and the card's linked body text.
class PrivacyConsent : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the app")
  Q_PROPERTY(bool hasAgreed READ hasAgreed NOTIFY hasAgreedChanged)

 public:
  PrivacyConsent(AppSettings& settings, QString privacyURL, QString termsURL, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PrivacyConsent)

  bool hasAgreed() const;

  // Stores the agreement at once.
  Q_INVOKABLE void agree();
  // Stores nothing; the app quits through its normal quit path (status 0).
  Q_INVOKABLE void decline();
  // "privacy.body" with the two page addresses filled in, as styled text with coloured links; the
  // text unchanged (plain) when its markup does not parse. Call in a binding that retranslates.
  Q_INVOKABLE QString bodyText(const QString& localizedBody, const QColor& linkColor) const;
  Q_INVOKABLE bool bodyIsStyled(const QString& localizedBody) const;
  Q_INVOKABLE void openLink(const QString& link) const;

 signals:
  void hasAgreedChanged();
  void declined();

 private:
  QString filled(const QString& localizedBody) const;

  AppSettings& m_settings;
  QString m_privacyURL;
  QString m_termsURL;
};
