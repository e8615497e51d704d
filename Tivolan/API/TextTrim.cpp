#include "API/TextTrim.h"

#include "API/Graphemes.h"

QString TextTrim::spacesAndTabs(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

namespace {

bool needsEscape(QChar c) {
  // The zero-width joiners hold emoji and some scripts together; the other format characters
  // (direction overrides above all) only disguise a line.
  if (c == u'\u200c' || c == u'\u200d') return false;
  switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
  }
}

}  // namespace

QString TextTrim::forLog(const QString& text, qsizetype maxCharacters) {
  // Counting graphemes of a huge text costs; only a text that may be too long is measured.
  const bool mayBeLong = text.size() > maxCharacters;
  const QString kept = mayBeLong ? Graphemes::left(text, maxCharacters) : text;
  QString out;
  out.reserve(kept.size() + 16);
  for (const QChar c : kept) {
    if (!needsEscape(c)) {
      out += c;
    } else if (c == u'\n') {
      out += QStringLiteral("\\n");
    } else if (c == u'\r') {
      out += QStringLiteral("\\r");
    } else if (c == u'\t') {
      out += QStringLiteral("\\t");
    } else if (c.unicode() < 0x100) {
      out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    } else {
      out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
  }
  if (kept.size() < text.size()) out += QStringLiteral("…(len %1)").arg(Graphemes::count(text));
  return out;
}

QString TextTrim::urlForLog(const QUrl& url) {
  return forLog(url.scheme() + QStringLiteral("://") + url.host() + url.path());
}
