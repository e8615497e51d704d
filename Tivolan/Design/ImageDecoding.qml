pragma Singleton
import QtQuick

// Whether the root view's pictures are decoded off the GUI thread. The window says so while it
// builds the root view behind the splash: a picture that comes a frame late is never seen there,
// and the first frames need not wait for it. A still picture or a reopened window decodes them at
// once, so what shows is complete.
QtObject {
    property bool offThread: false
}
