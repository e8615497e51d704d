#pragma once
// The routing lists of the split router: their text form, the built-in lists compiled into the
// core, and the rules archive that replaces them at run time.
//
// Text form of every list: UTF-8 split at line feeds, each line trimmed of white space, empty
// lines and lines starting with '#' skipped; order and duplicates are kept. Malformed lines are
// skipped silently.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Result.h"
#include "rules/IPNet.h"

namespace vesk::rules {

struct Sets {
  std::vector<std::string> CN;    // suffixes that go through the tunnel
  std::vector<std::string> INTL;  // suffixes that go directly
  friend bool operator==(const Sets&, const Sets&) = default;
};

// Parsed with the other lists; nothing routes by it.
struct Blocklist {
  std::vector<std::string> Domains;
  std::vector<IPNet> IPs;
  friend bool operator==(const Blocklist&, const Blocklist&) = default;
};

// Everything one rules archive carries.
struct Bundle {
  std::vector<std::string> CN;
  std::vector<std::string> INTL;
  rules::Blocklist Blocklist;
  std::vector<IPNet> CNIPs;
  friend bool operator==(const Bundle&, const Bundle&) = default;
};

// The most that is read of one archive entry; the rest is cut off without an error.
inline constexpr std::size_t maxZipSize = 4 * 1024 * 1024;

// One host name or suffix as the lists compare them: white space trimmed, one trailing dot
// dropped, ASCII lower case. The split router normalises destination names the same way.
std::string NormalizeName(std::string_view name);

std::vector<std::string> ParseSuffixes(std::string_view text);
std::vector<IPNet> ParseCNIPs(std::string_view text);
Blocklist ParseBlocklist(std::string_view text);
Bundle ParseBundle(std::string_view cnTxt, std::string_view intlTxt, std::string_view blockTxt,
                   std::string_view cnipTxt);

// Reads the top-level entries "cn_suffixes.txt", "intl_suffixes.txt", "blocklist.txt" and
// "cn_ip.txt" of a ZIP archive held in memory (later duplicates win, other entries are read and
// ignored, a missing entry is an empty list) and parses them. Errors: "open ip-rules.zip: ...",
// "open zip entry NAME: ...", "read zip entry NAME: ...".
Result<Bundle> ParseBundleZip(ByteView zipBytes);

// The built-in lists, compiled in: raw text in the form above.
std::string_view defaultCN();
std::string_view defaultINTL();
std::string_view defaultCNIPs();

// ParseSuffixes of defaultCN() and defaultINTL().
Sets Load();

}  // namespace vesk::rules
