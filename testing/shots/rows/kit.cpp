// The interface kit: every control in one gallery, an alert (a sheet), and card faces from a real
// store.
#include "ShotRow.h"

#include "kit/CardText.h"

#include <QSet>

namespace kit_rows {

using tessalo::shots::ShotScene;

// The first card of each kind, in the store's card order.
void cardFaces(ShotScene& scene) {
  QVariantList faces;
  QSet<QString> kinds;
  for (const auto& card : scene.store.cards()) {
    if (kinds.contains(card.note_type)) continue;
    kinds.insert(card.note_type);
    faces.append(QVariantMap{{QStringLiteral("kind"), card.note_type},
                             {QStringLiteral("question"), tessalo::markedQuestion(card).value_or(QString())},
                             {QStringLiteral("answer"), tessalo::markedAnswer(card)}});
  }
  scene.properties.insert(QStringLiteral("faces"), faces);
}

const tessalo::shots::ShotRegistrar rows{{
    {.screen = "kit", .state = "gallery", .fixture = "empty", .qml = "qrc:/Tessalo/kit/KitGallery.qml"},
    {.screen = "kit", .state = "alert", .fixture = "empty", .qml = "qrc:/shots/KitAlert.qml"},
    {.screen = "kit", .state = "faces", .qml = "qrc:/shots/CardFaces.qml", .setup = cardFaces},
}};

}  // namespace kit_rows
