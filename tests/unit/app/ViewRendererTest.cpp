/*
 * Renders small QML files to PNG through ViewRenderer and reads the images back to check size and
 * colour. Each test writes its views into a temporary directory, renders them with the fixture's
 * engine and loads the result from the same directory. Views that cannot be rendered must raise
 * std::runtime_error.
 */
#include "App/ViewRenderer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

class ViewRendererTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // The renderer is built from the engine, so the engine must be declared before it.
  QQmlEngine engine;
  ViewRenderer renderer{engine};

  QUrl view(const char* name, const QByteArray& qml) {
    const auto path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qml);
    // The QFile closes on return, which flushes the QML to disk before the renderer loads it.
    return QUrl::fromLocalFile(path);
  }
  QString out(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(ViewRendererTest, ItemRootIsRenderedAtItsImplicitSizeOrTheGivenOne) {
  const auto url =
      view("Swatch.qml", "import QtQuick\nRectangle { implicitWidth: 120; implicitHeight: 60; color: \"#00d492\" }");
  renderer.renderToPng(url, {}, out("implicit.png"));
  const QImage implicit(out("implicit.png"));
  ASSERT_FALSE(implicit.isNull());
  EXPECT_EQ(implicit.size() / implicit.devicePixelRatio(), QSize(120, 60));
  EXPECT_EQ(implicit.pixelColor(10, 10), QColor("#00d492"));

  // The given size wins over the implicit 120 by 60.
  renderer.renderToPng(url, {}, out("sized.png"), QSize(200, 100));
  EXPECT_EQ(QImage(out("sized.png")).size(), QSize(200, 100));
}

TEST_F(ViewRendererTest, WindowRootIsGrabbedWithItsInitialProperties) {
  const auto url =
      view("Win.qml", "import QtQuick\nWindow { required property color fill; width: 80; height: 40; color: fill }");
  // The property is required, so the window cannot be created without this value; the pixel
  // checked below shows that it arrived.
  renderer.renderToPng(url, {{QStringLiteral("fill"), QColor("#ff383c")}}, out("window.png"));
  const QImage image(out("window.png"));
  ASSERT_EQ(image.size(), QSize(80, 40));
  EXPECT_EQ(image.pixelColor(40, 20), QColor("#ff383c"));
}

TEST_F(ViewRendererTest, UnusableViewsAreReportedWithTheReason) {
  EXPECT_THROW(renderer.renderToPng(view("Broken.qml", "import QtQuick\nRectangle { width: }"), {}, out("x.png")),
               std::runtime_error);
  // The file is valid QML, but a bare Item has an implicit size of zero and no size is given.
  EXPECT_THROW(renderer.renderToPng(view("Empty.qml", "import QtQuick\nItem {}"), {}, out("y.png")),
               std::runtime_error);
  // This root loads, yet it is neither an item nor a window, so there is nothing to draw.
  EXPECT_THROW(renderer.renderToPng(view("Obj.qml", "import QtQml\nQtObject {}"), {}, out("z.png")),
               std::runtime_error);
  EXPECT_FALSE(QFile::exists(out("x.png")));
}

}  // namespace
