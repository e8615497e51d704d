/*
 * Checks where the API base URL and secret come from and how a request URL is built from a base.
 * AppConfig reads its values from a JSON bundle file unless an environment override is set, which
 * then supplies both. The fixture writes such files into a temporary directory, while the last
 * test reads the one generated beside the executable. makeURL joins base and path and either
 * returns a QUrl or throws an APIError whose code tells a bad configuration from a bad URL.
 */
#include "API/APIClient.h"
#include "API/APIError.h"
#include "API/AppConfig.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

class BundleFile : public ::testing::Test {
 protected:
  // Writing again replaces the file at the same path, so a config built earlier sees the new
  // contents at its next read.
  QString write(const QByteArray& contents) {
    const QString path = m_dir.filePath("tivolan-bundle.json");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    return path;
  }
  QTemporaryDir m_dir;
};

}  // namespace

TEST_F(BundleFile, ReadsTextValuesAnewAndTreatsOtherTypesAsMissing) {
  const QString path = write(R"({"API_BASE_URL": "https://api.example", "APP_API_SECRET": 42})");
  // Built once and kept across the rewrites below, so a changed value can only come from reading
  // the file again.
  const AppConfig config{BundleConfiguration(path), std::nullopt};
  EXPECT_EQ(config.baseURL(), "https://api.example");
  EXPECT_EQ(config.apiSecret(), "");  // a number is no text

  write(R"({"API_BASE_URL": " https://other.example/ ", "APP_API_SECRET": "s3cret"})");
  EXPECT_EQ(config.baseURL(), " https://other.example/ ");  // nothing cached, nothing trimmed
  EXPECT_EQ(config.apiSecret(), "s3cret");

  // A file that cannot be parsed and one that does not exist both give empty values instead of an
  // error.
  write("not json");
  EXPECT_EQ(config.baseURL(), "");
  EXPECT_EQ(AppConfig({BundleConfiguration(m_dir.filePath("missing.json")), std::nullopt}).apiSecret(), "");
}

TEST_F(BundleFile, OverrideReplacesBothValues) {
  const QString path = write(R"({"API_BASE_URL": "https://api.example", "APP_API_SECRET": "bundle"})");
  const APIEnvironmentOverride staging{"staging", "https://staging.example", ""};
  const AppConfig config{BundleConfiguration(path), staging};
  EXPECT_EQ(config.baseURL(), "https://staging.example");
  EXPECT_EQ(config.apiSecret(), "");  // the override's empty secret wins over the bundle's
  EXPECT_EQ(staging, (APIEnvironmentOverride{"staging", "https://staging.example", ""}));
  EXPECT_FALSE(staging == (APIEnvironmentOverride{"other", "https://staging.example", ""}));
}

TEST(APIClientURL, JoinsBaseAndPathAndRefusesUnsafeOrBrokenOnes) {
  struct Row {
    const char* name;
    QString base;
    QString path;
    std::optional<QString> expectedPath;  // none: refused
    const char* expectedError;
  };
  // The path is appended as it stands, so a base ending in a slash gives //me. Plain HTTP passes
  // for loopback hosts, matched whole: 127.0.0.1.example.com merely starts like one and is
  // refused. A base without scheme or host is an invalid_url, while a scheme that is not allowed
  // is an invalid_configuration.
  const Row rows[] = {
      {"base path prefix kept", "https://api.example/api", "/me", "/api/me", ""},
      {"trailing slash doubles", "https://api.example/", "/me", "//me", ""},
      {"query kept out of the path", "https://api.example", "/invite/poster?variant=a&lang=en", "/invite/poster", ""},
      {"loopback IPv4 may be plain HTTP", "http://127.0.0.1:8080", "/me", "/me", ""},
      {"loopback IPv6 may be plain HTTP", "http://[::1]:8080", "/me", "/me", ""},
      {"localhost may be plain HTTP", "http://localhost:8080", "/me", "/me", ""},
      {"empty base URL", "", "/me", std::nullopt, "invalid_configuration"},
      {"plain HTTP elsewhere", "http://api.example", "/me", std::nullopt, "invalid_configuration"},
      {"loopback-looking name", "http://127.0.0.1.example.com", "/me", std::nullopt, "invalid_configuration"},
      {"other scheme", "ftp://127.0.0.1", "/me", std::nullopt, "invalid_configuration"},
      {"no scheme or host", "api.example", "/me", std::nullopt, "invalid_url"},
      {"space in the path", "https://api.example", "/a b", std::nullopt, "invalid_url"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      const QUrl url = APIClient::makeURL(row.base, row.path);
      ASSERT_TRUE(row.expectedPath) << "accepted " << url.toString().toStdString();
      EXPECT_EQ(url.path(), *row.expectedPath);
    } catch (const APIError& error) {
      EXPECT_FALSE(row.expectedPath) << error.what();
      EXPECT_EQ(error.error, row.expectedError);
      EXPECT_TRUE(error.detail && !error.detail->empty());
    }
  }
}

TEST(BundleConfigurationFile, GeneratedBesideTheExecutableWithEscapedValues) {
  const AppConfig config;  // the main bundle, as the app builds it
  EXPECT_EQ(config.bundle.path(), QCoreApplication::applicationDirPath() + "/tivolan-bundle.json");
  // The raw string holds a quote, a backslash and the letter r, while the secret below holds a
  // real tab; they come back intact only if the generated file escapes them for JSON.
  EXPECT_EQ(config.baseURL(), R"(https://api.example/p"q\r)");
  EXPECT_EQ(config.apiSecret(), "test-only\tsecret");
  EXPECT_EQ(config.bundle.stringValue("CFBundleVersion"), "245");
  EXPECT_TRUE(config.bundle.stringValue("CFBundleShortVersionString"));
}
