// ParseBundleZip: the rules archive read from memory with libzip.

#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "rules/Rules.h"

namespace vesk::rules {
namespace {

constexpr std::array<std::string_view, 4> kEntryNames = {"cn_suffixes.txt", "intl_suffixes.txt", "blocklist.txt",
                                                         "cn_ip.txt"};

struct ArchiveCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct EntryCloser {
  void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};

Error zipError(zip_error_t* error) {
  Error e(zip_error_strerror(error));
  zip_error_fini(error);
  return e;
}

// Reads at most maxZipSize bytes of the entry into `out`, growing it only as data arrives so a
// small entry never costs the full limit.
std::optional<Error> readEntry(zip_file_t* zf, std::string& out) {
  out.clear();
  std::array<char, 64 * 1024> chunk;
  while (out.size() < maxZipSize) {
    const std::size_t want = std::min(chunk.size(), maxZipSize - out.size());
    const zip_int64_t n = zip_fread(zf, chunk.data(), want);
    if (n < 0) {
      return Error(zip_file_strerror(zf));
    }
    if (n == 0) {
      break;
    }
    out.append(chunk.data(), static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

}  // namespace

Result<Bundle> ParseBundleZip(ByteView zipBytes) {
  zip_error_t error;
  zip_error_init(&error);
  // A zero-length source would open as an empty archive; it is no archive at all.
  if (zipBytes.empty()) {
    zip_error_set(&error, ZIP_ER_NOZIP, 0);
    return zipError(&error).wrap("open ip-rules.zip");
  }
  zip_source_t* src = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
  if (src == nullptr) {
    return zipError(&error).wrap("open ip-rules.zip");
  }
  std::unique_ptr<zip_t, ArchiveCloser> za(zip_open_from_source(src, ZIP_RDONLY, &error));
  if (!za) {
    zip_source_free(src);
    return zipError(&error).wrap("open ip-rules.zip");
  }
  zip_error_fini(&error);

  std::array<std::string, kEntryNames.size()> texts;
  std::string content;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* rawName = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    const std::string name = rawName != nullptr ? rawName : "";
    std::unique_ptr<zip_file_t, EntryCloser> zf(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0));
    if (!zf) {
      return Error(zip_strerror(za.get())).wrap("open zip entry " + name);
    }
    if (auto err = readEntry(zf.get(), content)) {
      return err->wrap("read zip entry " + name);
    }
    zf.reset();
    for (std::size_t k = 0; k < kEntryNames.size(); ++k) {
      if (name == kEntryNames[k]) {
        texts[k].swap(content);
      }
    }
  }
  return ParseBundle(texts[0], texts[1], texts[2], texts[3]);
}

}  // namespace vesk::rules
