// Arbitrary bytes as a rules archive: must either parse or fail with one of the three errors.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rules/Rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto r = vesk::rules::ParseBundleZip(vesk::ByteView(data, size));
  if (!r.ok()) {
    const std::string& m = r.error().message();
    if (!m.starts_with("open ip-rules.zip: ") && !m.starts_with("open zip entry ") &&
        !m.starts_with("read zip entry ")) {
      std::abort();
    }
  }
  return 0;
}
