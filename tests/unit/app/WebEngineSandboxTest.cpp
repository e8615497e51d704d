#include "App/WebEngineSandbox.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Each case starts from an environment without the variable and leaves none behind.
class WebEngineSandboxTest : public testing::Test {
 protected:
  void SetUp() override {
    m_saved = qgetenv(WebEngineSandbox::disableVariable);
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
  qputenv(WebEngineSandbox::disableVariable, "0");
  EXPECT_FALSE(WebEngineSandbox::disableForRoot(0, warn));
  EXPECT_EQ(qgetenv(WebEngineSandbox::disableVariable), QByteArray("0"));
  EXPECT_TRUE(warnings.isEmpty());
}

}  // namespace
