import QtQuick
import Tivolan.Design

// The rounded card behind the smart card, group sections and flat cards.
Rectangle {
    radius: 16
    color: NodeSheetLayout.cardBackground
    border.width: 1
    border.color: AppColors.strokeSubtle
}
