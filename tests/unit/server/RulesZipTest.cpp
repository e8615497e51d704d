// The rules archive: entries looked up by exact name, the 4 MiB cut, and the three error texts.
// Archives are built in memory with libzip.

#include <gtest/gtest.h>
#include <zip.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "RulesTestSupport.h"
#include "rules/Rules.h"

namespace vesk::rules {
namespace {

// makeZip hands the content to libzip without copying it, so the entries must stay alive until the
// archive is closed.
struct Entry {
  std::string name;
  std::string content;
  bool stored = false;  // no compression, so the bytes can be patched in place
};

// Builds a ZIP archive in memory; a name ending in '/' becomes a directory entry.
Bytes makeZip(const std::vector<Entry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  // A growable memory buffer with no initial data takes the place of a file on disk.
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  // Closing the archive releases one reference to the source. This extra one keeps the buffer
  // alive so that the finished bytes can be read afterwards.
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  EXPECT_NE(za, nullptr) << zip_error_strerror(&error);
  for (const Entry& e : entries) {
    if (e.name.ends_with('/')) {
      EXPECT_GE(zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8), 0) << zip_strerror(za);
      continue;
    }
    // The final 0 tells libzip not to free the data, which still belongs to the entry. It is read
    // when the archive is closed, not here.
    zip_source_t* data = zip_source_buffer(za, e.content.data(), e.content.size(), 0);
    // On success the archive takes over the data source, so it is not freed here.
    const zip_int64_t idx = zip_file_add(za, e.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(idx, 0) << e.name << ": " << zip_strerror(za);
    if (e.stored) {
      zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    }
  }
  // Compression and writing happen in this call. Until it returns, the buffer does not hold the
  // new archive.
  EXPECT_EQ(zip_close(za), 0) << zip_strerror(za);

  Bytes out;
  EXPECT_EQ(zip_source_open(src), 0);
  // Seeking to the end and asking for the position gives the archive size; the second seek goes
  // back to read from the start.
  zip_source_seek(src, 0, SEEK_END);
  out.resize(static_cast<std::size_t>(zip_source_tell(src)));
  zip_source_seek(src, 0, SEEK_SET);
  EXPECT_EQ(zip_source_read(src, out.data(), out.size()), static_cast<zip_int64_t>(out.size()));
  zip_source_close(src);
  // Gives back the reference taken by zip_source_keep, and the buffer goes with it.
  zip_source_free(src);
  zip_error_fini(&error);
  return out;
}

// Replaces every occurrence of `from` by `to` (same length) in the archive bytes: renames
// entries in both the local and central headers, or corrupts stored data.
int patch(Bytes& zip, const std::string& from, const std::string& to) {
  int count = 0;
  // The search resumes after the bytes just written, because copy returns the position behind
  // them. Replaced text is thus not matched again. A longer replacement would overwrite the bytes
  // that follow and could run past the end.
  for (auto it = zip.begin(); (it = std::search(it, zip.end(), from.begin(), from.end())) != zip.end(); ++count) {
    it = std::copy(to.begin(), to.end(), it);
  }
  return count;
}

TEST(ParseBundleZipTest, ReadsAllFourEntries) {
  const Bytes zip = makeZip({{"cn_suffixes.txt", "Baidu.COM.\n"},
                             {"intl_suffixes.txt", "# intl\ngoogle.com\n"},
                             {"blocklist.txt", "ads.example\n10.0.0.0/8\n"},
                             {"cn_ip.txt", "1.0.1.0/24\n240e::/20\n"}});
  const auto r = ParseBundleZip(zip);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->CN, std::vector<std::string>{"baidu.com"});
  EXPECT_EQ(r->INTL, std::vector<std::string>{"google.com"});
  EXPECT_EQ(r->Blocklist.Domains, std::vector<std::string>{"ads.example"});
  EXPECT_EQ(netTexts(r->Blocklist.IPs), std::vector<std::string>{"10.0.0.0/8"});
  EXPECT_EQ(netTexts(r->CNIPs), (std::vector<std::string>{"1.0.1.0/24", "240e::/20"}));
}

TEST(ParseBundleZipTest, OnlyRangesLeaveOtherListsEmpty) {
  // A missing entry is not an error; its list simply stays empty.
  const auto r = ParseBundleZip(makeZip({{"cn_ip.txt", "1.0.1.0/24\n"}}));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_TRUE(r->CN.empty());
  EXPECT_TRUE(r->INTL.empty());
  EXPECT_EQ(r->Blocklist, Blocklist{});
  EXPECT_EQ(netTexts(r->CNIPs), std::vector<std::string>{"1.0.1.0/24"});
}

TEST(ParseBundleZipTest, NamesCompareExactlyAtTopLevel) {
  // Each extra entry comes close to the wanted name in one way: a folder in front, other letter
  // case, or a suffix behind. Any loose match would bring in another value or replace "top.cn".
  const auto r = ParseBundleZip(makeZip({{"rules/", ""},
                                         {"rules/cn_suffixes.txt", "nested.cn\n"},
                                         {"CN_SUFFIXES.TXT", "upper.cn\n"},
                                         {"cn_suffixes.txt.bak", "backup.cn\n"},
                                         {"readme.md", "anything\n"},
                                         {"cn_suffixes.txt", "top.cn\n"}}));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->CN, std::vector<std::string>{"top.cn"});
}

TEST(ParseBundleZipTest, LaterDuplicateEntryWins) {
  // libzip refuses duplicate names on write, so the second entry is renamed afterwards.
  Bytes zip = makeZip({{"cn_suffixes.txt", "first.cn\n"}, {"cn_suffixes.tx2", "second.cn\n"}});
  // Two hits are expected, one in the local header and one in the central directory. Changing just
  // one would leave the headers in disagreement.
  ASSERT_EQ(patch(zip, "cn_suffixes.tx2", "cn_suffixes.txt"), 2);
  const auto r = ParseBundleZip(zip);
  ASSERT_TRUE(r.ok()) << r.error().message();
  // The second entry replaces the first instead of being added to it, otherwise both names would
  // be here.
  EXPECT_EQ(r->CN, std::vector<std::string>{"second.cn"});
}

TEST(ParseBundleZipTest, EntryCutAtFourMiBKeepsCutLine) {
  const std::string line = "ABCDEFGHIJ.com\n";  // 15 bytes: the limit falls inside a line
  std::string big;
  // Over 5 MiB of text, so the entry is well past the limit and the cut cannot coincide with its
  // end.
  while (big.size() < 5 * 1024 * 1024) {
    big += line;
  }
  const auto r = ParseBundleZip(makeZip({{"cn_suffixes.txt", big}}));
  ASSERT_TRUE(r.ok()) << r.error().message();
  // With the limit at 4194304 bytes, 4194304 / 15 gives 279620 complete lines and 4 bytes left
  // over.
  const std::size_t whole = maxZipSize / line.size();
  ASSERT_EQ(r->CN.size(), whole + 1);
  EXPECT_EQ(r->CN.front(), "abcdefghij.com");
  EXPECT_EQ(r->CN[whole - 1], "abcdefghij.com");
  // Those 4 bytes are "ABCD", which the parser keeps as the entry "abcd". The cut is silent:
  // parsing succeeds and the partial line counts as an entry.
  EXPECT_EQ(r->CN.back(), std::string("abcdefghij.com").substr(0, maxZipSize % line.size()));
}

TEST(ParseBundleZipTest, EntryOfExactlyFourMiBIsWhole) {
  // The five bytes appended below bring the text to exactly maxZipSize.
  std::string exact(maxZipSize - 5, 'a');
  exact += ".cn\n.";  // the last byte sits exactly at the limit
  const auto r = ParseBundleZip(makeZip({{"cn_suffixes.txt", exact}}));
  ASSERT_TRUE(r.ok()) << r.error().message();
  ASSERT_EQ(r->CN.size(), 2u);
  // The final dot normalises to an empty string but is still an entry. If the reader lost the last
  // byte there would be one entry, so the count proves that the limit is inclusive.
  EXPECT_EQ(r->CN[1], "");
}

// The message is compared by its beginning, because the rest is the cause and its wording comes
// from further down.
struct BadArchive {
  const char* name;
  Bytes bytes;
  std::string wantPrefix;
};

// Rows print as their names in test listings.
void PrintTo(const BadArchive& c, std::ostream* os) { *os << c.name; }

class ParseBundleZipErrorTest : public ::testing::TestWithParam<BadArchive> {};

TEST_P(ParseBundleZipErrorTest, FailsWithWrappedMessage) {
  const auto r = ParseBundleZip(GetParam().bytes);
  ASSERT_FALSE(r.ok());
  const std::string& msg = r.error().message();
  EXPECT_TRUE(msg.starts_with(GetParam().wantPrefix)) << msg;
  // Being longer than the prefix shows that some cause was appended, without tying the test to its
  // text.
  EXPECT_GT(msg.size(), GetParam().wantPrefix.size()) << "the cause must follow: " << msg;
}

Bytes textBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes corruptedStoredEntry() {
  // Storing the second entry keeps its text readable in the archive, so patch can find it. The
  // headers stay intact, and the damage shows when the content is read.
  Bytes zip = makeZip({{"cn_suffixes.txt", "ok.cn\n"}, {"cn_ip.txt", "1.0.1.0/24\n", true}});
  patch(zip, "1.0.1.0/24", "1.0.1.0/25");  // the stored CRC no longer matches
  return zip;
}

Bytes unsupportedMethodEntry() {
  // Storing sets the method field to 0, so writing the low byte of this two-byte little-endian
  // field is enough to make it 97.
  Bytes zip = makeZip({{"blocklist.txt", "x\n", true}});
  // Compression method field (offset 8 of the local header, 10 of the central one) -> 97
  // (WavPack), which libzip cannot decode.
  for (std::size_t i = 0; i + 4 <= zip.size(); ++i) {
    // "PK" followed by 3, 4 marks a local header and by 1, 2 a central directory entry. Both carry
    // the method, and both are changed so that they agree.
    if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 3 && zip[i + 3] == 4) {
      zip[i + 8] = 97;
    } else if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 1 && zip[i + 3] == 2) {
      zip[i + 10] = 97;
    }
  }
  return zip;
}

// The rows cover three stages, each with its own prefix: opening the archive, opening an entry,
// and reading its content. The last two name the entry concerned, so the message tells which one
// failed.
INSTANTIATE_TEST_SUITE_P(
    Archives, ParseBundleZipErrorTest,
    ::testing::Values(BadArchive{"NotAZip", textBytes("cn_suffixes.txt\nbaidu.com\n"), "open ip-rules.zip: "},
                      BadArchive{"Empty", Bytes{}, "open ip-rules.zip: "},
                      BadArchive{"TruncatedArchive",
                                 [] {
                                   Bytes z = makeZip({{"cn_ip.txt", "1.0.1.0/24\n"}});
                                   // The end of central directory record sits at the tail and
                                   // takes at least 22 bytes. Losing 10 of them breaks the record
                                   // through which a reader finds the entries.
                                   z.resize(z.size() - 10);
                                   return z;
                                 }(),
                                 "open ip-rules.zip: "},
                      BadArchive{"UnsupportedMethod", unsupportedMethodEntry(), "open zip entry blocklist.txt: "},
                      BadArchive{"ChecksumMismatch", corruptedStoredEntry(), "read zip entry cn_ip.txt: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseBundleZipTest, ErrorInIgnoredEntryStillFails) {
  // Stored, so that the text appears in the archive as written and can be changed without touching
  // the recorded checksum.
  Bytes zip = makeZip({{"cn_ip.txt", "1.0.1.0/24\n"}, {"notes.txt", "some notes\n", true}});
  // One hit, since content is present once, unlike a name, which is in two headers.
  ASSERT_EQ(patch(zip, "some notes", "SOME NOTES"), 1);
  const auto r = ParseBundleZip(zip);
  // The entry is none of the four lists, yet its checksum failure fails the whole call, so the
  // reader goes through unused entries as well.
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().message().starts_with("read zip entry notes.txt: ")) << r.error().message();
}

}  // namespace
}  // namespace vesk::rules
