// Where a popover with an arrow stands beside the item it explains, inside its window: never over
// that item; on the first side that holds all of it (below, above, right, left), else on the
// roomiest side other than above that holds it compact, else on the roomiest side, as high as
// the room there allows. Pure geometry in window coordinates.
#pragma once

#include <QRectF>
#include <QSizeF>

namespace tessalo {

enum class PopoverSide { below, above, right, left };

struct PopoverRequest {
  QSizeF window;
  QRectF anchor;      // the item the popover explains
  qreal width = 0;    // the panel's width
  qreal natural = 0;  // the panel's height with all of its content
  qreal least = 0;    // below this height the panel cannot show its content as laid out
  qreal compactLeast = 0;  // the least height of the panel with part of its layout given up
  qreal margin = 8;   // kept clear at the window's edges
  qreal arrow = 9;    // the arrow's length, from the anchor to the panel's edge
  qreal corner = 12;  // the panel's corner radius, which the arrow keeps clear of
};

struct PopoverPlace {
  PopoverSide side = PopoverSide::below;
  QRectF panel;  // without the arrow
  // The arrow's middle along the edge that faces the anchor, from the panel's left or top end.
  qreal arrowAt = 0;
  // Lower than `least`: the panel has to give up part of its layout.
  bool compact = false;
  bool operator==(const PopoverPlace&) const = default;
};

PopoverPlace placePopover(const PopoverRequest& request);

}  // namespace tessalo
