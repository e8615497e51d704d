/*
 * A recursive walk turns markup into HTML. parse() moves one shared position through the text and
 * calls itself for the inside of a link label, strong or emphasis, and each call ends at its own
 * stop mark. A nullopt from an inner call goes straight up, so one unclosed mark discards the
 * whole result instead of giving half-styled text.
 */
#include "App/Shell/InlineMarkup.h"

namespace InlineMarkup {

namespace {

QString escaped(QStringView text) {
  QString out = text.toString().toHtmlEscaped();
  // After the escaping, or the break tag itself would be escaped.
  out.replace(u'\n', QStringLiteral("<br>"));
  return out;
}

// Parses from `at` up to (not including) `stop`, which ends the current mark; nullopt on a mark
// left open.
std::optional<QString> parse(const QString& text, qsizetype& at, QStringView stop, const QColor& linkColor) {
  QString out;
  while (at < text.size()) {
    // Tested first, so a mark closes its own span before it can open another.
    if (!stop.isEmpty() && QStringView(text).mid(at).startsWith(stop)) {
      at += stop.size();
      return out;
    }
    const QChar c = text.at(at);
    // "\*" gives a plain star. Before a letter, or as the last character, the backslash stays as
    // text.
    if (c == u'\\' && at + 1 < text.size() && text.at(at + 1).isPunct()) {
      out += escaped(QStringView(text).mid(at + 1, 1));
      at += 2;
    } else if (c == u'`') {
      // Marks and backslashes inside code are kept as they stand.
      const qsizetype end = text.indexOf(u'`', at + 1);
      if (end < 0) return std::nullopt;
      out +=
          QStringLiteral("<code>") + escaped(QStringView(text).mid(at + 1, end - at - 1)) + QStringLiteral("</code>");
      at = end + 1;
    } else if (c == u'[') {
      ++at;
      const auto label = parse(text, at, u"](", linkColor);
      if (!label) return std::nullopt;
      const qsizetype end = text.indexOf(u')', at);
      if (end < 0) return std::nullopt;
      const QString address = text.mid(at, end - at).trimmed();
      at = end + 1;
      // The address and label go in with one arg() call, so a "%20" in the address is not taken
      // for a placeholder. The label is HTML already; only the address still needs escaping.
      out += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
                 .arg(address.toHtmlEscaped(), linkColor.name(), *label);
    } else if (QStringView(text).mid(at).startsWith(u"**")) {
      // This branch comes before the single star, which would read "**" as an empty emphasis.
      at += 2;
      const auto inner = parse(text, at, u"**", linkColor);
      if (!inner) return std::nullopt;
      out += QStringLiteral("<b>") + *inner + QStringLiteral("</b>");
    } else if (c == u'*' || c == u'_') {
      const QString mark(c);
      ++at;
      const auto inner = parse(text, at, mark, linkColor);
      if (!inner) return std::nullopt;
      out += QStringLiteral("<i>") + *inner + QStringLiteral("</i>");
    } else {
      out += escaped(QStringView(text).mid(at, 1));
      ++at;
    }
  }
  // The text ran out while a closing mark was still awaited.
  if (!stop.isEmpty()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<QString> toStyledText(const QString& markup, const QColor& linkColor) {
  qsizetype at = 0;
  return parse(markup, at, {}, linkColor);
}

}  // namespace InlineMarkup
