/*
 * Recomputes the place through `placePopover` whenever any input signals `inputsChanged`. The
 * constructor runs it once, so the defaults already yield a place.
 */
#include "kit/PopoverPlacement.h"

namespace tessalo {

PopoverPlacement::PopoverPlacement(QObject* parent) : QObject(parent) {
  connect(this, &PopoverPlacement::inputsChanged, this, &PopoverPlacement::update);
  update();
}

QString PopoverPlacement::side() const {
  switch (place_.side) {
    case PopoverSide::above: return QStringLiteral("above");
    case PopoverSide::right: return QStringLiteral("right");
    case PopoverSide::left: return QStringLiteral("left");
    case PopoverSide::below: break;
  }
  return QStringLiteral("below");
}

void PopoverPlacement::update() {
  const PopoverPlace place =
      placePopover({window_, anchor_, width_, natural_, least_, compactLeast_, margin_, arrow_, corner_});
  // An unchanged place emits nothing, so bindings on the outputs stay quiet.
  if (place == place_) return;
  place_ = place;
  emit placeChanged();
}

}  // namespace tessalo
