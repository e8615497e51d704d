#pragma once

#include <QByteArray>
#include <QString>
#include <QThreadPool>

// Writes and removes private files in the order they are asked for, on a thread of its own. Every
// write is synced to the disk, which on a busy disk holds its thread for tens of milliseconds: a
// caller on the GUI thread hands the work over and goes on drawing.
class SerialFileWriter {
 public:
  SerialFileWriter();
  // Finishes everything asked for first.
  ~SerialFileWriter();
  SerialFileWriter(const SerialFileWriter&) = delete;
  SerialFileWriter& operator=(const SerialFileWriter&) = delete;

  // `data` becomes the whole content of `filePath` (PrivateFiles::writeWhole); a failure is logged.
  void write(const QString& filePath, const QByteArray& data);
  void remove(const QString& filePath);
  // Returns once everything asked for so far is done.
  void waitForDone();

 private:
  QThreadPool m_pool;
};
