#include "Common/SerialFileWriter.h"

#include "Common/PrivateFiles.h"

#include <QFile>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcWriter, "tivolan.files")

}  // namespace

// One thread, so the jobs run one after another in the order they were queued.
SerialFileWriter::SerialFileWriter() { m_pool.setMaxThreadCount(1); }

SerialFileWriter::~SerialFileWriter() { m_pool.waitForDone(); }

void SerialFileWriter::write(const QString& filePath, const QByteArray& data) {
  m_pool.start([filePath, data] {
    if (!PrivateFiles::writeWhole(filePath, data)) qCWarning(lcWriter) << "cannot write" << filePath;
  });
}

void SerialFileWriter::remove(const QString& filePath) {
  m_pool.start([filePath] { QFile::remove(filePath); });
}

void SerialFileWriter::waitForDone() { m_pool.waitForDone(); }
