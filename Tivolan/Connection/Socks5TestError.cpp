/*
 * Renders an error in two forms from one table: a case name with its payload in parentheses, and a
 * translated text looked up under that same name. The table also says whether a kind carries a
 * number, a text, both or neither, so the two forms agree on the payload. The constructor builds
 * the first form once, so what() can return a pointer into stored bytes.
 */
#include "Connection/Socks5TestError.h"

#include <QCoreApplication>

namespace {

struct CaseInfo {
  const char* name;
  bool hasNumber;
  bool hasText;
};

CaseInfo info(Socks5TestError::Kind kind) {
  using K = Socks5TestError::Kind;
  switch (kind) {
    case K::veskStartFailed: return {"veskStartFailed", true, true};
    case K::connectLocalFailed: return {"connectLocalFailed", true, false};
    case K::handshakeFailed: return {"handshakeFailed", false, true};
    case K::connectRejected: return {"connectRejected", true, false};
    case K::unknownAddressType: return {"unknownAddressType", true, false};
    case K::readFailed: return {"readFailed", true, false};
    case K::writeFailed: return {"writeFailed", true, false};
    case K::noExitIP: return {"noExitIP", false, true};
    case K::notHTTPResponse: return {"notHTTPResponse", false, true};
    case K::socketCreateFailed: return {"socketCreateFailed", false, false};
    case K::badResponse: return {"badResponse", false, false};
    case K::readTimeout: return {"readTimeout", false, false};
    case K::writeTimeout: return {"writeTimeout", false, false};
    case K::connectionClosed: return {"connectionClosed", false, false};
    case K::emptyHTTPResponse: return {"emptyHTTPResponse", false, false};
  }
  // Reached only by a value outside the enumerators, as the switch returns for each of them.
  return {"unknown", false, false};
}

}  // namespace

Socks5TestError::Socks5TestError(Kind kind, int number, QString text)
    : m_kind(kind), m_number(number), m_text(std::move(text)) {
  m_what = description().toStdString();
}

QString Socks5TestError::description() const {
  const CaseInfo c = info(m_kind);
  QStringList payload;
  if (c.hasNumber) payload << QString::number(m_number);
  if (c.hasText) payload << QLatin1Char('"') + m_text + QLatin1Char('"');
  const QString name = QString::fromLatin1(c.name);
  return payload.isEmpty() ? name : name + QLatin1Char('(') + payload.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString Socks5TestError::localizedDescription() const {
  const CaseInfo c = info(m_kind);
  const QByteArray key = QByteArray("socks5.") + c.name;
  QString text = qtTrId(key.constData());
  // The number goes in before the text: arg() fills the lowest marker left, so a kind with both
  // needs %1 for the number and %2 for the text.
  if (c.hasNumber) text = text.arg(m_number);
  if (c.hasText) {
    const bool cut = m_kind == Kind::noExitIP || m_kind == Kind::notHTTPResponse;
    text = text.arg(cut ? m_text.left(300) : m_text);
  }
  return text;
}
