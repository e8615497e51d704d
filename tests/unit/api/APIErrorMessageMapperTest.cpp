/*
 * Checks the lookup from service error codes to user texts in two halves: the table of codes and
 * keys by itself, then the texts found through an installed translator. A code gets a text only if
 * the table knows it and the translation is neither empty nor the key itself. In the other cases
 * the result is no value, not a fallback text.
 */
#include "API/APIErrorMessageMapper.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTranslator>

TEST(APIErrorMessageMapper, MapsTheServiceCodesToTheirKeys) {
  const auto& map = APIErrorMessageMapper::codeKeyMap();
  EXPECT_EQ(map.size(), 21u);
  for (const auto& [code, key] : map) EXPECT_EQ(std::string(key), "apiError." + code);
  for (const char* code : {"bad_credentials", "too_many_requests", "expired_timestamp", "decrypt_failed", "last_login"})
    EXPECT_TRUE(map.count(code)) << code;
}

TEST(APIErrorMessageMapper, LooksUpOnlyTranslatedKnownCodes) {
  QTranslator translator;
  ASSERT_TRUE(translator.load(QStringLiteral(TEST_QM_FILE)));
  QCoreApplication::installTranslator(&translator);
  struct Row {
    const char* code;
    std::optional<QString> expected;
  };
  const Row rows[] = {
      {"bad_credentials", QStringLiteral("Wrong e-mail or password (test text).")},
      {"too_many_requests", QStringLiteral("Slow down (test text).")},
      {"not_found", std::nullopt},      // empty translation
      {"forbidden", std::nullopt},      // the text is the key itself
      {"token_invalid", std::nullopt},  // no entry in this language
      {"http_500", std::nullopt},       // local codes never have a message
      {"made_up_code", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(APIErrorMessageMapper::localized(APIError(row.code)), row.expected);
  }
  // Without the translator the code that had a text above yields none, so no text is kept from the
  // earlier call.
  QCoreApplication::removeTranslator(&translator);
  EXPECT_EQ(APIErrorMessageMapper::localized(APIError("bad_credentials")), std::nullopt);
}
