#pragma once

#include <QString>

#include <exception>
#include <string>

// Error of the egress probe's socket clients.
class Socks5TestError : public std::exception {
 public:
  enum class Kind {
    veskStartFailed,     // number and text; not raised by the probe
    connectLocalFailed,  // errno of the failed connect
    handshakeFailed,     // the method reply as hex
    connectRejected,     // SOCKS5 reply code
    unknownAddressType,  // SOCKS5 reply address type
    readFailed,          // errno
    writeFailed,         // errno
    noExitIP,            // text
    notHTTPResponse,     // text; not raised by the probe
    socketCreateFailed,
    badResponse,
    readTimeout,
    writeTimeout,
    connectionClosed,
    emptyHTTPResponse,
  };

  Socks5TestError(Kind kind, int number = 0, QString text = {});

  Kind kind() const { return m_kind; }
  int number() const { return m_number; }
  const QString& text() const { return m_text; }

  // The case name, with its payload in parentheses when it has one: a number in decimal, a text in
  // double quotes, e.g. connectRejected(5), handshakeFailed("05ff").
  QString description() const;
  // The "socks5.<case>" text of the app's language with the payload put in.
  QString localizedDescription() const;
  const char* what() const noexcept override { return m_what.c_str(); }

  bool operator==(const Socks5TestError& other) const {
    return m_kind == other.m_kind && m_number == other.m_number && m_text == other.m_text;
  }

 private:
  Kind m_kind;
  int m_number;
  QString m_text;
  std::string m_what;
};
