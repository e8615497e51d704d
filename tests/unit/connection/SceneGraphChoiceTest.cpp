// The window's scene graph: software only where the X server can draw OpenGL in software alone.
#include "Platform/SceneGraphChoice.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using SceneGraphChoice::SceneGraph;

struct ChoiceCase {
  const char* name;
  const char* platform;
  QSet<QByteArray> extensions;
  bool explicitChoice;
  SceneGraph expected;
};

class SceneGraphChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SceneGraphChoiceTest, Chooses) {
  const ChoiceCase& row = GetParam();
  const SceneGraphChoice::Display display{
      .platformName = QString::fromLatin1(row.platform),
      .hasExtension = [&](const QByteArray& name) { return row.extensions.contains(name); },
      .explicitChoice = row.explicitChoice};
  EXPECT_EQ(SceneGraphChoice::choose(display), row.expected);
}

const QSet<QByteArray> virtualDisplay{"GLX", "MIT-SHM", "RANDR", "XTEST"};

INSTANTIATE_TEST_SUITE_P(
    Displays, SceneGraphChoiceTest,
    testing::Values(
        ChoiceCase{"VirtualDisplayWithoutDirectRendering", "xcb", virtualDisplay, false, SceneGraph::software},
        ChoiceCase{"Dri3", "xcb", virtualDisplay + QSet<QByteArray>{"DRI3"}, false, SceneGraph::platformDefault},
        ChoiceCase{"Dri2Only", "xcb", virtualDisplay + QSet<QByteArray>{"DRI2"}, false, SceneGraph::platformDefault},
        ChoiceCase{"NvidiaOwnDriver", "xcb", virtualDisplay + QSet<QByteArray>{"NV-GLX"}, false,
                   SceneGraph::platformDefault},
        ChoiceCase{"UserChoseABackend", "xcb", virtualDisplay, true, SceneGraph::platformDefault},
        ChoiceCase{"Wayland", "wayland", {}, false, SceneGraph::platformDefault},
        ChoiceCase{"Offscreen", "offscreen", {}, false, SceneGraph::platformDefault}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(SceneGraphChoice, NoWayToAskTheServerKeepsTheDefault) {
  EXPECT_EQ(SceneGraphChoice::choose({.platformName = QStringLiteral("xcb")}), SceneGraph::platformDefault);
}

}  // namespace
