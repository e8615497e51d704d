#include "Platform/FontPreload.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#endif

FontPreload::FontPreload() {
#ifdef Q_OS_LINUX
  // The configuration fontconfig reads here is its process-wide default, the one Qt's font
  // database asks for when it is first filled.
  m_reading = std::thread([] { FcInit(); });
#endif
}

FontPreload::~FontPreload() { wait(); }

void FontPreload::wait() {
  if (m_reading.joinable()) m_reading.join();
}
