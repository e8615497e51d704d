#include "Platform/FontPreload.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#endif

FontPreload::FontPreload() {
#ifdef Q_OS_LINUX
  // The configuration fontconfig reads here is its process-wide default, the one Qt's font
  // database asks for when it is first filled.
  m_reading = QtConcurrent::run([] { FcInit(); });
#endif
}

FontPreload::~FontPreload() { wait(); }

// A main() that has no event loop yet waits here, once, for work it needs before going on.
void FontPreload::wait() { m_reading.waitForFinished(); }
