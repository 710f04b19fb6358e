import QtQuick
import QtQuick.Layouts

// A row of items centred on one another, exactly `spacing` apart.
RowLayout {
    spacing: 16
}
