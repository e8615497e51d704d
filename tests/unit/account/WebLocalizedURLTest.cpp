/*
 * Checks how links to the build's web site get the app language as a lang query item, and that
 * other links come back untouched. A table pairs a link and a language with the expected text,
 * built from the configured site so that the rows follow the build. A last test checks the fixed
 * page addresses, which carry no language yet.
 */
#include "API/WebLocalizedURL.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <string>

namespace {

// The build's web site; the rows assume it is https on a host without "www.".
const QString site = QStringLiteral(TEST_WEBSITE);
// Must follow site, as variables in one file are initialized in the order of their definition.
const QString host = QUrl(site).host();

struct LinkRow {
  const char* name;
  QString link;
  AppLanguage lang;
  QString expected;  // empty: the link comes back unchanged
};

class WebLocalizedURLTest : public ::testing::TestWithParam<LinkRow> {};

TEST_P(WebLocalizedURLTest, Rewrites) {
  const auto& row = GetParam();
  const QString expected = row.expected.isEmpty() ? row.link : row.expected;
  // Compared as std::string so that a failing row prints readable text.
  EXPECT_EQ(WebLocalizedURL::localized(row.link, row.lang).toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WebLocalizedURLTest,
    ::testing::Values(LinkRow{"home_english", "https://" + host, AppLanguage::english, "https://" + host + "?lang=en"},
                      LinkRow{"www_form_simplified", "https://www." + host + "/help", AppLanguage::simplifiedChinese,
                              "https://www." + host + "/help?lang=zh-CN"},
                      LinkRow{"other_items_keep_order", "https://" + host + "/p?a=1&LANG=ja&b=2",
                              AppLanguage::simplifiedChinese, "https://" + host + "/p?a=1&b=2&lang=zh-CN"},
                      LinkRow{"existing_lang_moves_last", "https://" + host + "/p?lang=zh-TW&x=%E4%B8%AD",
                              AppLanguage::traditionalChinese, "https://" + host + "/p?x=%E4%B8%AD&lang=zh-TW"},
                      LinkRow{"encoded_lang_name_dropped", "https://" + host + "/p?%6Cang=ja", AppLanguage::english,
                              "https://" + host + "/p?lang=en"},
                      LinkRow{"fragment_stays_after_query", "https://" + host + "/terms#s2", AppLanguage::english,
                              "https://" + host + "/terms?lang=en#s2"},
                      LinkRow{"letter_case_of_scheme_and_host", "HTTPS://" + host.toUpper() + "/privacy",
                              AppLanguage::english, "https://" + host + "/privacy?lang=en"},
                      LinkRow{"plain_http_unchanged", "http://" + host + "/help", AppLanguage::english, {}},
                      LinkRow{"other_host_unchanged", "https://example.org/help", AppLanguage::english, {}},
                      LinkRow{"other_subdomain_unchanged", "https://pay." + host + "/help", AppLanguage::english, {}},
                      LinkRow{"host_as_suffix_unchanged", "https://evil" + host + "/", AppLanguage::english, {}},
                      LinkRow{"no_link_unchanged", "not a link", AppLanguage::english, {}},
                      LinkRow{"no_scheme_unchanged", host + "/help", AppLanguage::english, {}},
                      LinkRow{"empty_unchanged", QString(), AppLanguage::english, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each address is the site plus a path, without a lang item; the language is added by passing it
// through localized().
TEST(WebLocalizedURLPages, AreUnderTheBuildsWebSite) {
  EXPECT_EQ(WebLocalizedURL::homePage(), site);
  EXPECT_EQ(WebLocalizedURL::helpPage(), site + "/help");
  EXPECT_EQ(WebLocalizedURL::termsPage(), site + "/terms");
  EXPECT_EQ(WebLocalizedURL::privacyPage(), site + "/privacy");
}

}  // namespace
