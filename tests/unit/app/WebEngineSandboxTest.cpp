/*
 * Checks how WebEngineSandbox changes two environment variables: the one that turns the sandbox
 * off and the one that carries Chromium flags. The environment belongs to the whole process, so
 * both fixtures save the variables they touch, clear them for the test and restore them
 * afterwards. The first fixture covers the choice made for root, the second the flag that leaves
 * out the zygote.
 */
#include "App/WebEngineSandbox.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <tuple>
#include <vector>

namespace {

// Each case starts from an environment without the variable and leaves none behind.
class WebEngineSandboxTest : public testing::Test {
 protected:
  void SetUp() override {
    m_saved = qgetenv(WebEngineSandbox::disableVariable);
    // Kept beside the value so that a variable set to an empty string is restored as set, not
    // removed.
    m_wasSet = qEnvironmentVariableIsSet(WebEngineSandbox::disableVariable);
    qunsetenv(WebEngineSandbox::disableVariable);
  }
  void TearDown() override {
    if (m_wasSet)
      qputenv(WebEngineSandbox::disableVariable, m_saved);
    else
      qunsetenv(WebEngineSandbox::disableVariable);
  }

  QStringList warnings;
  std::function<void(const QString&)> warn = [this](const QString& line) { warnings << line; };

 private:
  QByteArray m_saved;
  bool m_wasSet = false;
};

TEST_F(WebEngineSandboxTest, RootGetsNoSandboxAndOneWarning) {
  // The user id is an argument, so the root case runs under any account.
  EXPECT_TRUE(WebEngineSandbox::disableForRoot(0, warn));
  EXPECT_EQ(qgetenv(WebEngineSandbox::disableVariable), QByteArray("1"));
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("root")));
  EXPECT_FALSE(warnings[0].contains(QLatin1Char('\n')));
}

TEST_F(WebEngineSandboxTest, OtherUsersKeepTheSandbox) {
  EXPECT_FALSE(WebEngineSandbox::disableForRoot(1000, warn));
  EXPECT_FALSE(qEnvironmentVariableIsSet(WebEngineSandbox::disableVariable));
  EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(WebEngineSandboxTest, AChoiceAlreadyMadeIsKept) {
  // Even "0", which does not turn the sandbox off, counts as a choice and stops the root rule from
  // writing "1" or warning.
  qputenv(WebEngineSandbox::disableVariable, "0");
  EXPECT_FALSE(WebEngineSandbox::disableForRoot(0, warn));
  EXPECT_EQ(qgetenv(WebEngineSandbox::disableVariable), QByteArray("0"));
  EXPECT_TRUE(warnings.isEmpty());
}

struct ZygoteCase {
  const char* name;
  const char* sandboxVariable;  // nullptr: not set
  const char* flagsBefore;      // nullptr: not set
  const char* flagsAfter;       // nullptr: still not set
};

class ZygoteFlagTest : public testing::TestWithParam<ZygoteCase> {
 protected:
  void SetUp() override {
    // Both are cleared because either one can mark the sandbox as off: the variable with "1", the
    // flags with --no-sandbox.
    for (const char* name : {WebEngineSandbox::disableVariable, WebEngineSandbox::chromiumFlagsVariable}) {
      m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
      qunsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, wasSet, value] : m_saved) {
      if (wasSet)
        qputenv(name, value);
      else
        qunsetenv(name);
    }
  }

 private:
  std::vector<std::tuple<const char*, bool, QByteArray>> m_saved;
};

TEST_P(ZygoteFlagTest, ZygoteOnlyLeftOutWithoutSandbox) {
  const ZygoteCase& row = GetParam();
  // A null pointer leaves the variable unset, while an empty string sets it to nothing; the rows
  // test both.
  if (row.sandboxVariable) qputenv(WebEngineSandbox::disableVariable, row.sandboxVariable);
  if (row.flagsBefore) qputenv(WebEngineSandbox::chromiumFlagsVariable, row.flagsBefore);
  const bool changed = WebEngineSandbox::skipZygoteWithoutSandbox();
  if (!row.flagsAfter) {
    EXPECT_FALSE(qEnvironmentVariableIsSet(WebEngineSandbox::chromiumFlagsVariable));
  } else {
    EXPECT_EQ(qgetenv(WebEngineSandbox::chromiumFlagsVariable), QByteArray(row.flagsAfter));
  }
  // A null flagsBefore becomes an empty QByteArray, so going from unset to "--no-zygote" counts as
  // a change. Equal texts, as in already_there, must report false, and a null flagsAfter settles
  // the result before any comparison.
  EXPECT_EQ(changed, row.flagsAfter != nullptr && QByteArray(row.flagsAfter) != QByteArray(row.flagsBefore));
}

// In other_flags_kept the double space between the flags comes back as a single one, so the flag
// text is not merely appended to. An existing --no-zygote is not added twice.
INSTANTIATE_TEST_SUITE_P(
    WebEngineSandbox, ZygoteFlagTest,
    testing::Values(ZygoteCase{"sandboxed_untouched", nullptr, nullptr, nullptr},
                    ZygoteCase{"sandboxed_flags_kept", nullptr, "--enable-logging", "--enable-logging"},
                    ZygoteCase{"zero_keeps_zygote", "0", nullptr, nullptr},
                    ZygoteCase{"empty_keeps_zygote", "", nullptr, nullptr},
                    ZygoteCase{"unsandboxed_by_variable", "1", nullptr, "--no-zygote"},
                    ZygoteCase{"other_flags_kept", "1", "--enable-logging  --v=1",
                               "--enable-logging --v=1 --no-zygote"},
                    ZygoteCase{"unsandboxed_by_flag", nullptr, "--no-sandbox", "--no-sandbox --no-zygote"},
                    ZygoteCase{"already_there", "1", "--no-zygote", "--no-zygote"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
