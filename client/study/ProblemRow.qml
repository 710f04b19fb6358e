import QtQuick
import QtQuick.Layouts
import Tessalo

// The problem row under a studied card, signed in only: the report row and, when the service lets
// this device fix notes and the card has one, the field-fix boxes of its note.
ColumnLayout {
    id: row

    required property StudySession session
    required property StudyCardModel card

    spacing: 0

    ReportRow {
        Layout.fillWidth: true
        session: row.session
    }

    FixBoxes {
        visible: row.card.fixBoxes
        Layout.fillWidth: true
        Layout.topMargin: 6
        session: row.session
        noteId: row.card.fixBoxes ? row.card.noteId : ""
    }
}
