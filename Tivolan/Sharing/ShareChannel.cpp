/*
 * Holds the fixed table of share targets and builds their links. A link is the channel's prefix
 * followed by the escaped text, so a channel without a prefix, such as "more", yields none.
 */
#include "Sharing/ShareChannel.h"

namespace {

// Percent-encodes every UTF-8 byte of characters other than letters, marks and digits.
QString encodeText(const QString& text) {
  QString out;
  for (const QChar* it = text.constBegin(); it != text.constEnd(); ++it) {
    char32_t code = it->unicode();
    qsizetype units = 1;
    // A character outside the basic plane takes two UTF-16 units and must be classified and
    // encoded as one: U+1F600 becomes %F0%9F%98%80.
    if (it->isHighSurrogate() && it + 1 != text.constEnd() && (it + 1)->isLowSurrogate()) {
      code = QChar::surrogateToUcs4(*it, *(it + 1));
      units = 2;
    }
    const QString character(it, units);
    const auto category = QChar::category(code);
    const bool keep = QChar::isLetterOrNumber(code) || category == QChar::Mark_NonSpacing ||
                      category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
    if (keep) {
      out += character;
    } else {
      for (const char byte : character.toUtf8()) {
        // The unsigned cast keeps bytes from 0x80 up from turning negative, and the padding gives
        // two digits each time: a line feed becomes %0A.
        out += u'%' + QString::number(static_cast<unsigned char>(byte), 16).toUpper().rightJustified(2, u'0');
      }
    }
    // The loop itself steps one unit, so this skips the second half of a pair.
    it += units - 1;
  }
  return out;
}

}  // namespace

std::optional<QUrl> ShareChannel::directURL(const QString& text) const {
  if (linkPrefix.isEmpty()) return std::nullopt;
  // Strict mode rejects a malformed link instead of repairing it.
  const QUrl url(linkPrefix + encodeText(text), QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

const QList<ShareChannel>& ShareChannel::all() {
  static const QList<ShareChannel> channels{
      {QStringLiteral("telegram"),
       QStringLiteral("Telegram"),
       QStringLiteral("tg"),
       QStringLiteral("tg://msg?text="),
       {}},
      {QStringLiteral("x"),
       QStringLiteral("X"),
       QStringLiteral("twitter"),
       QStringLiteral("twitter://post?message="),
       {}},
      {QStringLiteral("whatsapp"),
       QStringLiteral("WhatsApp"),
       QStringLiteral("whatsapp"),
       QStringLiteral("whatsapp://send?text="),
       {}},
  };
  return channels;
}

const ShareChannel& ShareChannel::more() {
  //% "More"
  static const ShareChannel channel{
      QStringLiteral("more"), QStringLiteral("More"), {}, {}, QStringLiteral("share.more")};
  return channel;
}

QVariantList ShareChannel::toVariantList(const QList<ShareChannel>& channels) {
  QVariantList list;
  for (const auto& channel : channels) list << QVariant::fromValue(channel);
  return list;
}
