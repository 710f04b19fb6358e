import QtQuick
import Tessalo

// A picture card's face: the picture, the boxes of the other cards in a neutral colour, and the
// boxes this card asks for in the accent colour until the answer is shown. Laid out at the
// picture's aspect ratio, so the boxes move and scale with it.
Item {
    id: face

    required property StudyCardModel card

    implicitWidth: 600
    implicitHeight: width / card.pictureAspect

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 8
        color: CardBox.card2
        clip: true

        CardPicture {
            anchors.fill: parent
            url: face.card.pictureUrl
        }
        MaskShape {
            anchors.fill: parent
            fractions: face.card.otherBoxes
            color: Theme.maskNeutral
        }
        MaskShape {
            anchors.fill: parent
            fractions: face.card.askedBoxes
            color: Theme.accent
        }
        CornerMask {
            anchors.fill: parent
            radius: 8
            color: Theme.card
        }
    }
}
