/*
 * Checks the lookups that turn short codes into display data: airport codes into IATA codes,
 * region codes into localized names, and region codes into flag images. Queries are trimmed and
 * matched without regard to case, and a code that is not found gives an empty result or, for
 * region names, the input back. The shared airport table and the flag drawings are read from Qt
 * resources, so those must be built into the test program.
 */
#include "Nodes/AirportCatalog.h"
#include "Nodes/EndpointRegionCatalog.h"
#include "Nodes/FlagAsset.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// ---- airports ----

TEST(AirportCatalog, LookupTrimsAndUpperCasesButFileKeysAreTakenAsTheyAre) {
  // The "version" member beside "airports" shows that other top-level members do not spoil the
  // load.
  const auto catalog = AirportCatalog::fromJson(R"({"airports":{"RJTT":{"iata":"HND"},"rjaa":{"iata":"NRT"},
                                                   "VHHH":{},"WSSS":{"iata":null}}, "version": 3})");
  EXPECT_EQ(catalog.entry(QStringLiteral(" rjtt\n"))->iata, QStringLiteral("HND"));
  // The query is upper-cased to "RJAA" while the stored key stays "rjaa", so the two can never
  // meet.
  EXPECT_FALSE(catalog.entry(QStringLiteral("rjaa"))) << "a lower-case key in the file is never found";
  EXPECT_EQ(catalog.entry(QStringLiteral("VHHH"))->iata, QString()) << "an empty object has an empty iata";
  // A null iata is treated like a missing one: the entry exists with an empty text. A number there
  // is handled differently and empties the whole table, as the malformed rows below expect.
  EXPECT_EQ(catalog.entry(QStringLiteral("WSSS"))->iata, QString());
  EXPECT_FALSE(catalog.entry(QStringLiteral("  ")));
  EXPECT_FALSE(catalog.entry(QStringLiteral("KLAX")));
}

// The first text of the pair names the test, the second is the JSON to load.
class MalformedAirportsTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// Loading is all or nothing. In the member_not_object row VHHH is well formed, yet the bad RJTT
// beside it leaves the size at 0.
TEST_P(MalformedAirportsTest, LeavesTheTableEmpty) { EXPECT_EQ(AirportCatalog::fromJson(GetParam().second).size(), 0); }

INSTANTIATE_TEST_SUITE_P(Rows, MalformedAirportsTest,
                         ::testing::Values(std::pair{"not_json", "{"}, std::pair{"no_airports", R"({"x":{}})"},
                                           std::pair{"member_not_object", R"({"airports":{"RJTT":"HND","VHHH":{}}})"},
                                           std::pair{"iata_not_text", R"({"airports":{"RJTT":{"iata":5}}})"},
                                           std::pair{"airports_is_array", R"({"airports":[]})"}),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(AirportCatalog, MissingFileIsEmpty) {
  // A file that cannot be opened ends in the same empty table as bad JSON, so callers see only
  // failed lookups.
  EXPECT_EQ(AirportCatalog::fromFile("/nonexistent/airports.json").size(), 0);
}

TEST(AirportCatalog, SharedTableComesFromTheResources) {
  const auto& catalog = AirportCatalog::shared();
  // A lower bound instead of an exact count lets the table grow without touching this test, while
  // an empty table still fails.
  EXPECT_GT(catalog.size(), 20);
  for (const auto& [icao, iata] : {std::pair{"RJTT", "HND"}, std::pair{"VHHH", "HKG"}, std::pair{"WSSS", "SIN"},
                                   std::pair{"KLAX", "LAX"}, std::pair{"EDDF", "FRA"}, std::pair{"RKSI", "ICN"}}) {
    // Must be an ASSERT: it leaves the test before the next line dereferences an empty result.
    ASSERT_TRUE(catalog.entry(QString::fromLatin1(icao))) << icao;
    EXPECT_EQ(catalog.entry(QString::fromLatin1(icao))->iata, QString::fromLatin1(iata));
  }
}

// ---- regions ----

TEST(EndpointRegionCatalog, NormalizedTrimsAndUpperCases) {
  EXPECT_EQ(EndpointRegionCatalog::normalized(QStringLiteral(" jp\n")), QStringLiteral("JP"));
  // Text that is blank after trimming counts as no code at all, the same as an absent one.
  EXPECT_EQ(EndpointRegionCatalog::normalized(QStringLiteral(" \t")), std::nullopt);
  EXPECT_EQ(EndpointRegionCatalog::normalized(std::nullopt), std::nullopt);
}

struct RegionRow {
  const char* name;
  const char* code;
  const char* locale;
  // Given as UTF-8, to match what toStdString() returns for the name.
  const char* expected;
};

class RegionNameTest : public ::testing::TestWithParam<RegionRow> {};

TEST_P(RegionNameTest, NamesTheRegionInTheLocale) {
  EXPECT_EQ(
      EndpointRegionCatalog::regionName(QString::fromUtf8(GetParam().code), QString::fromLatin1(GetParam().locale))
          .toStdString(),
      GetParam().expected);
}

// Only a known two-letter code is translated. Everything else comes back exactly as passed in: "
// xq " keeps its spaces, so the trimmed form is used for the lookup but not for the fallback.
INSTANTIATE_TEST_SUITE_P(Rows, RegionNameTest,
                         ::testing::Values(RegionRow{"jp_simplified", " jp\n", "zh-Hans", "日本"},
                                           RegionRow{"jp_traditional", " jp ", "zh-Hant", "日本"},
                                           RegionRow{"jp_english", "jp", "en", "Japan"},
                                           RegionRow{"us_simplified", "US", "zh-Hans", "美国"},
                                           RegionRow{"us_traditional", "US", "zh-Hant", "美國"},
                                           RegionRow{"sg_english", "SG", "en", "Singapore"},
                                           RegionRow{"three_letters_unchanged", "JPN", "en", "JPN"},
                                           RegionRow{"digit_unchanged", "J1", "en", "J1"},
                                           RegionRow{"suffix_unchanged", "HK-1", "en", "HK-1"},
                                           RegionRow{"empty_unchanged", "", "en", ""},
                                           RegionRow{"unknown_code_unchanged_untrimmed", " xq ", "en", " xq "}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- flags ----

TEST(FlagAsset, NamesOnlyExistingTwoLetterFlags) {
  // The asset name uses the lower-case code, although normalized codes are upper case.
  EXPECT_EQ(FlagAsset::assetName(QStringLiteral(" jp ")), QStringLiteral("flag_jp"));
  EXPECT_EQ(FlagAsset::assetName(QStringLiteral("USA")), std::nullopt);
  EXPECT_EQ(FlagAsset::assetName(std::nullopt), std::nullopt);
  EXPECT_EQ(FlagAsset::assetName(QStringLiteral("XQ")), std::nullopt) << "no drawing for that code";
  EXPECT_EQ(FlagAsset::imageUrl(QStringLiteral("flag_jp")), QUrl(QStringLiteral("qrc:/flags/flag_jp.svg")));
}

TEST(FlagAsset, EveryRegionOfTheCatalogueHasAFlag) {
  // The codes are written out here, so a region added to the catalogue is covered only once its
  // code is added to this list.
  for (const char* code : {"jp", "sg", "us", "hk", "de", "kr", "tw", "mo", "gb", "fr", "nl", "ca", "au", "my", "th",
                           "vn", "ph", "id", "in", "ru", "tr", "ae", "it", "es", "ch", "se", "ie", "nz", "br"}) {
    const auto name = FlagAsset::assetName(QString::fromLatin1(code));
    ASSERT_TRUE(name) << code;
    // The ":/" path is how QFile addresses the resource that imageUrl() reaches through "qrc:/".
    QFile file(QStringLiteral(":/flags/") + *name + QStringLiteral(".svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << code;
    // The drawing must begin with the svg tag itself; an XML declaration or leading blank space
    // would fail.
    EXPECT_TRUE(file.readAll().startsWith("<svg")) << code;
  }
}

}  // namespace
