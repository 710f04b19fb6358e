import QtQml

// One button of an Alert. `role` is "default", "cancel" or "destructive".
QtObject {
    property string text
    property string role: "default"

    signal triggered()
}
