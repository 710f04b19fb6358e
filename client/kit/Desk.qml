import QtQuick
import QtQuick.Templates as T
import Tessalo

// The desk colour behind a page or a sheet.
T.Pane {
    padding: 0
    implicitWidth: contentWidth + leftPadding + rightPadding
    implicitHeight: contentHeight + topPadding + bottomPadding

    background: Rectangle {
        color: Theme.desk
    }
}
