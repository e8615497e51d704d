#pragma once

#include "Platform/SharePicking.h"

class DesktopUrlOpening;

// The desktop portal's "open with" chooser (org.freedesktop.portal.OpenURI.OpenFile, ask = true)
// where a portal runs on the session bus; otherwise the file is opened with the program the
// desktop registers for its type.
class PortalSharePicker final : public SharePicking {
 public:
  explicit PortalSharePicker(DesktopUrlOpening& opener) : m_opener(opener) {}
  QCoro::Task<bool> present(QString filePath) override;

 private:
  DesktopUrlOpening& m_opener;
};
