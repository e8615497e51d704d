// The floor of the start-up bench: the smallest Qt Quick window, started and measured the same way
// as Tivolan. Prints "first frame at <ms since the epoch>" on standard error when its first frame is
// drawn, then stays up until it is ended.
#include <QDateTime>
#include <QGuiApplication>
#include <QQuickView>
#include <QUrl>

#include <cstdio>

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QQuickView view;
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.setSource(
      QUrl(QStringLiteral("data:text/plain,import QtQuick\nRectangle { width: 402; height: 874; "
                          "color: \"#0A0701\"; Text { anchors.centerIn: parent; text: \"floor\"; "
                          "color: \"white\" } }")));
  QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&view] {
    static bool once = false;
    if (once) return;
    once = true;
    std::fprintf(stderr, "first frame at %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stderr);
  });
  view.resize(402, 874);
  view.show();
  return QGuiApplication::exec();
}
