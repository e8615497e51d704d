pragma Singleton
import QtQuick

// Outline of the sign-in text fields.
QtObject {
    readonly property color focused: AppColors.primary
    readonly property color idle: AppColors.strokeSubtle
}
