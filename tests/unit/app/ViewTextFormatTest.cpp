// Text from the service, a node, a URL or the user reaches many views; Qt's automatic format would
// render markup in it (bold, pictures fetched from any address). Every Text element therefore says
// how its text is read, and markup is read only where the view builds it from escaped parts.
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The views whose text is markup they compose themselves, every outside part escaped first.
const QStringList kComposedMarkup = {
    "Home/Views/MembershipPill.qml",     // HomeTimerLabel::toRichText escapes each character
    "SignIn/Views/AuthAccountLink.qml",  // escapes the question before adding the link
    "SignIn/Views/AuthTermsRow.qml",     // AuthTermsText escapes the localized texts
    "App/Shell/PrivacyConsentView.qml",  // InlineMarkup escapes before marking up
};

// "file:line" of each Text element without a textFormat of its own, and of each that reads markup.
QStringList textElementsAtFault(QStringList& markup) {
  const QDir root(QStringLiteral(TIVOLAN_SOURCE_DIR));
  const QRegularExpression opening(QStringLiteral(R"(^\s*Text\s*\{(.*)$)"));
  const QRegularExpression format(QStringLiteral(R"(textFormat\s*:\s*([^;\n}]*))"));
  QStringList missing;
  QDirIterator it(root.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (!opening.match(lines[i]).hasMatch()) continue;
      // The element's own lines: up to its closing brace, nested elements left out.
      QString own;
      int depth = 0;
      for (qsizetype j = i; j < lines.size(); ++j) {
        if (depth <= 1) own += lines[j] + u'\n';
        depth += static_cast<int>(lines[j].count(u'{') - lines[j].count(u'}'));
        if (depth <= 0) break;
      }
      const QString where = root.relativeFilePath(path) + u':' + QString::number(i + 1);
      const auto stated = format.match(own);
      if (!stated.hasMatch()) {
        missing << where;
      } else if (!stated.captured(1).trimmed().endsWith(QStringLiteral("PlainText")) ||
                 stated.captured(1).contains(QStringLiteral("Styled")) ||
                 stated.captured(1).contains(QStringLiteral("Rich"))) {
        markup << root.relativeFilePath(path);
      }
    }
  }
  return missing;
}

TEST(ViewTextFormat, EveryTextStatesItsFormatAndOnlyComposedMarkupIsRead) {
  QStringList markup;
  const QStringList missing = textElementsAtFault(markup);
  EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
  markup.removeDuplicates();
  markup.sort();
  QStringList allowed = kComposedMarkup;
  allowed.sort();
  EXPECT_EQ(markup, allowed);
}

}  // namespace
