/*
 * The agreement lives in the app settings with no copy here, so hasAgreed() reads the store on
 * each call. Body text passes through filled() for the addresses and then through InlineMarkup.
 * bodyText() and bodyIsStyled() take the same two steps, so they agree on whether a text counts as
 * styled.
 */
#include "App/Shell/PrivacyConsent.h"

#include "API/AppSettings.h"
#include "App/Shell/DesktopLinks.h"
#include "App/Shell/InlineMarkup.h"

#include <QColor>
#include <QUrl>

PrivacyConsent::PrivacyConsent(AppSettings& settings, QString privacyURL, QString termsURL, QObject* parent)
    : QObject(parent), m_settings(settings), m_privacyURL(std::move(privacyURL)), m_termsURL(std::move(termsURL)) {}

bool PrivacyConsent::hasAgreed() const { return m_settings.boolValue(AppSettings::Key::hasAgreedPrivacy); }

void PrivacyConsent::agree() {
  m_settings.setBool(AppSettings::Key::hasAgreedPrivacy, true);
  // Synced before the signal, so listeners run after the agreement was handed to storage.
  m_settings.sync();
  emit hasAgreedChanged();
}

void PrivacyConsent::decline() { emit declined(); }

QString PrivacyConsent::filled(const QString& localizedBody) const {
  QString body = localizedBody;
  body.replace(QStringLiteral("%privacy"), m_privacyURL).replace(QStringLiteral("%terms"), m_termsURL);
  return body;
}

QString PrivacyConsent::bodyText(const QString& localizedBody, const QColor& linkColor) const {
  const QString body = filled(localizedBody);
  return InlineMarkup::toStyledText(body, linkColor).value_or(body);
}

bool PrivacyConsent::bodyIsStyled(const QString& localizedBody) const {
  // The colour is arbitrary: it does not affect whether the markup parses.
  return InlineMarkup::toStyledText(filled(localizedBody), Qt::white).has_value();
}

void PrivacyConsent::openLink(const QString& link) const { DesktopLinks::instance().open(QUrl(link)); }
