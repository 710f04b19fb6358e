import QtQuick
import QtQuick.Controls

ApplicationWindow {
    objectName: "main"
    title: "Tessalo"
    width: 860
    height: 640
    visible: true
}
