/*
 * Decides whether a new password is acceptable and trims blanks for emptiness checks.
 */
#include "Account/PasswordValidation.h"

#include <QRegularExpression>

namespace PasswordValidation {

bool isValidNewPassword(const QString& password) {
  static const QRegularExpression pattern(
      QStringLiteral(R"(\A[A-Za-z0-9!@#$%^&*()_+\-=\[\]{};':",./<>?\\|~`]{6,20}\z)"));
  return pattern.match(password).hasMatch();
}

QString trimmedSpaces(const QString& text) {
  auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
  qsizetype start = 0;
  // The second loop stops at start, so a text of nothing but blanks gives an empty result, not a
  // negative length.
  qsizetype end = text.size();
  while (start < end && isSpace(text.at(start))) ++start;
  while (end > start && isSpace(text.at(end - 1))) --end;
  return text.mid(start, end - start);
}

}  // namespace PasswordValidation
