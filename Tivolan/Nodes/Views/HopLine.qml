import QtQuick
import Tivolan.Design

// A short dash between the hops of a route.
Rectangle {
    implicitWidth: 8
    implicitHeight: 1
    color: AppColors.labelTertiary
    opacity: 0.5
    Accessible.ignored: true
}
