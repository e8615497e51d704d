/*
 * Checks design values by asking QML for them: the fixture wraps an expression in a tiny QtObject,
 * instantiates it and reads the result back as a QVariant, which the tests compare as colours or
 * lists. Screen height selection is plain C++ and is tested without an engine.
 */
#include "Design/ScreenMetrics.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>

// The design module, linked in statically, for every test here that loads QML.
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)

namespace {

class DesignTokensTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no engine state carries over from one to the
  // next.
  QQmlEngine engine;

  void SetUp() override { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

  // The expression is pasted into the source as it stands, so it must be valid QML on the right of
  // a property binding. If creation fails, the test is marked failed but continues with an invalid
  // QVariant.
  QVariant evaluate(const QString& expression) {
    QQmlComponent component(&engine);
    component.setData(
        ("import QtQuick\nimport Tivolan.Design\nQtObject { property var value: " + expression + " }").toUtf8(),
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
      ADD_FAILURE() << component.errorString().toStdString();
      return {};
    }
    return object->property("value");
  }
  QColor color(const QString& expression) { return evaluate(expression).value<QColor>(); }
};

TEST_F(DesignTokensTest, FixedColoursHaveTheirComponents) {
  struct Row {
    const char* token;
    float r, g, b, a;
  };
  const Row rows[] = {{"AppColors.labelTertiary", 0.6f, 0.631f, 0.686f, 1},
                      {"AppColors.error", 1.0f, 0.22f, 0.235f, 1},
                      {"AppColors.success", 0.0f, 0.831f, 0.573f, 1},
                      {"AppColors.warning", 0.992f, 0.78f, 0.0f, 1},
                      {"AppColors.iconDisabled", 0.525f, 0.525f, 0.525f, 1},
                      {"AppColors.strokeSubtle", 1, 1, 1, 0.1f},
                      {"NodeSheetLayout.cardBackground", 26 / 255.f, 26 / 255.f, 26 / 255.f, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.token);
    const QColor c = color(QString::fromLatin1(row.token));
    // The tolerance is just over half an 8-bit step (1/510, about 0.00196), so a channel rounded
    // to 8 bits still matches its decimal value.
    EXPECT_NEAR(c.redF(), row.r, 0.002);
    EXPECT_NEAR(c.greenF(), row.g, 0.002);
    EXPECT_NEAR(c.blueF(), row.b, 0.002);
    EXPECT_NEAR(c.alphaF(), row.a, 0.002);
  }
}

TEST_F(DesignTokensTest, DerivedTokensFollowTheirSource) {
  EXPECT_EQ(color("AuthFieldStrokeStyle.focused"), color("AppColors.primary"));
  EXPECT_EQ(color("AuthFieldStrokeStyle.idle"), color("AppColors.strokeSubtle"));
  EXPECT_EQ(color("AppColors.primary"), color("AppColors.primary"));
}

TEST_F(DesignTokensTest, ConnectedGradientHasThreeStopsWithAFlatLowerHalf) {
  const auto stops = evaluate("HomeLayout.connectedGradientStops").toList();
  ASSERT_EQ(stops.size(), 3);
  const double locations[] = {0.0, 0.5, 1.0};
  // Exact comparison works here because 0, 0.5 and 1 have exact binary representations.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stops[i].toMap().value("location").toDouble(), locations[i]);
  const auto top = stops[0].toMap().value("color").value<QColor>();
  EXPECT_NEAR(top.redF(), 0.325, 0.002);
  EXPECT_NEAR(top.greenF(), 0.173, 0.002);
  EXPECT_NEAR(top.blueF(), 0.02, 0.002);
  // Equal colours at 0.5 and 1.0 keep the lower half flat; the differing top stop confines the
  // blend to the upper half.
  EXPECT_EQ(stops[1].toMap().value("color").value<QColor>(), stops[2].toMap().value("color").value<QColor>());
  EXPECT_NE(top, stops[1].toMap().value("color").value<QColor>());
}

TEST_F(DesignTokensTest, SignalBarsGrowFromFourToTwelve) {
  EXPECT_EQ(evaluate("NodeSheetLayout.signalBarHeights").toList(), (QVariantList{4, 8, 12}));
}

// The first height present wins, and 900 applies when all three are absent.
TEST(ScreenMetricsTest, FallsBackInOrder) {
  EXPECT_EQ(ScreenMetrics::height(720, 500, 1000), 720);
  EXPECT_EQ(ScreenMetrics::height(std::nullopt, 500, 1000), 500);
  EXPECT_EQ(ScreenMetrics::height(std::nullopt, std::nullopt, 1000), 1000);
  EXPECT_EQ(ScreenMetrics::height(std::nullopt, std::nullopt, std::nullopt), 900);
  EXPECT_GT(ScreenMetrics().height(), 0);
}

}  // namespace
