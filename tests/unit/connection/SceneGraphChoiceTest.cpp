// The window's scene graph: software only where the X server can draw OpenGL in software alone.
#include "Platform/SceneGraphChoice.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using SceneGraphChoice::SceneGraph;

// An empty `explicitBackend` means that the user chose none.
struct ChoiceCase {
  const char* name;
  const char* platform;
  QSet<QByteArray> extensions;
  const char* explicitBackend;
  SceneGraph expected;
};

class SceneGraphChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SceneGraphChoiceTest, Chooses) {
  const ChoiceCase& row = GetParam();
  // The extension lookup refers to `row`, which outlives the call to choose().
  const SceneGraphChoice::Display display{
      .platformName = QString::fromLatin1(row.platform),
      .hasExtension = [&](const QByteArray& name) { return row.extensions.contains(name); },
      .explicitBackend = QString::fromLatin1(row.explicitBackend)};
  EXPECT_EQ(SceneGraphChoice::choose(display), row.expected);
}

// Offers GLX but none of DRI2, DRI3 and NV-GLX. The rows below add one of these at a time, and
// each is enough to turn software into the platform default on xcb.
const QSet<QByteArray> virtualDisplay{"GLX", "MIT-SHM", "RANDR", "XTEST"};

INSTANTIATE_TEST_SUITE_P(
    Displays, SceneGraphChoiceTest,
    testing::Values(
        ChoiceCase{"VirtualDisplayWithoutDirectRendering", "xcb", virtualDisplay, "", SceneGraph::software},
        ChoiceCase{"Dri3", "xcb", virtualDisplay + QSet<QByteArray>{"DRI3"}, "", SceneGraph::platformDefault},
        ChoiceCase{"Dri2Only", "xcb", virtualDisplay + QSet<QByteArray>{"DRI2"}, "", SceneGraph::platformDefault},
        ChoiceCase{"NvidiaOwnDriver", "xcb", virtualDisplay + QSet<QByteArray>{"NV-GLX"}, "",
                   SceneGraph::platformDefault},
        // The user's own choice stands, wherever it points: only whether it draws in software counts.
        ChoiceCase{"UserChoseOpenGL", "xcb", virtualDisplay, "rhi", SceneGraph::platformDefault},
        ChoiceCase{"UserChoseSoftwareOverDri3", "xcb", virtualDisplay + QSet<QByteArray>{"DRI3"}, "software",
                   SceneGraph::software},
        ChoiceCase{"UserChoseSoftwareOffscreen", "offscreen", {}, "software", SceneGraph::software},
        ChoiceCase{"Wayland", "wayland", {}, "", SceneGraph::platformDefault},
        ChoiceCase{"Offscreen", "offscreen", {}, "", SceneGraph::platformDefault}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(SceneGraphChoice, NoWayToAskTheServerKeepsTheDefault) {
  // `hasExtension` is left empty here, so choose() must cope with a missing callback. A server
  // that cannot be asked is not taken for one without direct rendering: the answer is the default,
  // not software.
  EXPECT_EQ(SceneGraphChoice::choose({.platformName = QStringLiteral("xcb")}), SceneGraph::platformDefault);
}

// The platform has to be told before the application object exists, from what Qt itself reads.
TEST(SceneGraphChoice, ExpectedPlatform) {
  // An empty `expected` means that no platform is foretold.
  struct Row {
    QStringList arguments;
    QMap<QByteArray, QByteArray> environment;
    QString expected;
  };
  const QMap<QByteArray, QByteArray> x11{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}};
  // The rows fix these rules: a `-platform` value wins over what DISPLAY suggests, and its options
  // are cut off, so "xcb:nograb" gives "xcb". From a QT_QPA_PLATFORM list the first entry counts,
  // so "wayland;xcb" gives "wayland" even with DISPLAY set. DISPLAY alone gives "xcb", but in a
  // Wayland session it does not: there, as with no environment at all, the answer is empty.
  const std::vector<Row> rows{
      {{"Tivolan"}, x11, "xcb"},
      {{"Tivolan"}, {{"DISPLAY", ":99"}}, "xcb"},  // a virtual display, no desktop session
      {{"Tivolan", "-platform", "offscreen"}, x11, "offscreen"},
      {{"Tivolan", "-platform", "xcb:nograb"}, {}, "xcb"},
      {{"Tivolan"}, {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland;xcb"}}, "wayland"},
      {{"Tivolan"}, {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}}, "offscreen"},
      {{"Tivolan"}, {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}}, ""},
      {{"Tivolan"}, {}, ""},
      {{"Tivolan", "-platform"}, x11, "xcb"},  // a flag without its value is Qt's to refuse
  };
  for (const Row& row : rows) {
    // A variable missing from the row reads as an empty value, so the real environment of the test
    // run has no say in the result.
    const auto environment = [&](const char* name) { return row.environment.value(name); };
    EXPECT_EQ(SceneGraphChoice::expectedPlatform(row.arguments, environment), row.expected)
        << row.arguments.join(u' ').toStdString() << " with " << row.environment.keys().join(' ').toStdString();
  }
}

}  // namespace
