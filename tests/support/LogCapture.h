/*
 * Routes Qt's log messages into a list for as long as an object lives, then restores the handler
 * that was there before. The static handler finds the live object through one shared pointer, and
 * a mutex guards the list because messages may come from several threads while a test reads copies
 * of it.
 */
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the log lines written while it lives (one test at a time).
class LogCapture {
 public:
  LogCapture() {
    // Set before the handler goes in, so the first message already finds its object.
    current() = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(m_previous);
    current() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList lines() const {
    QMutexLocker lock(&m_mutex);
    return m_lines;
  }
  QStringList linesContaining(const QString& part) const { return lines().filter(part); }

 private:
  static LogCapture*& current() {
    static LogCapture* capture = nullptr;
    return capture;
  }
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (auto* capture = current()) {
      QMutexLocker lock(&capture->m_mutex);
      capture->m_lines.append(message);
    }
  }

  mutable QMutex m_mutex;
  QStringList m_lines;
  QtMessageHandler m_previous = nullptr;
};
