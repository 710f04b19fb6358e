#include "kit/PopoverPlace.h"

#include <algorithm>
#include <array>

namespace tessalo {
namespace {

// `value` kept between `low` and `high`; `low` when there is no such range.
qreal within(qreal value, qreal low, qreal high) { return high < low ? low : std::clamp(value, low, high); }

struct Room {
  PopoverSide side;
  qreal height;  // the panel's highest height there
  bool across;   // the panel's width fits there
};

}  // namespace

PopoverPlace placePopover(const PopoverRequest& request) {
  const qreal width = request.window.width();
  const qreal height = request.window.height();
  const QRectF& anchor = request.anchor;
  const qreal margin = request.margin;
  const qreal arrow = request.arrow;
  const qreal beside = height - 2 * margin;
  const std::array<Room, 4> rooms{{
      {PopoverSide::below, height - margin - anchor.bottom() - arrow, true},
      {PopoverSide::above, anchor.top() - margin - arrow, true},
      {PopoverSide::right, beside, width - margin - anchor.right() - arrow >= request.width},
      {PopoverSide::left, beside, anchor.left() - margin - arrow >= request.width},
  }};
  const Room* chosen = nullptr;
  for (const Room& room : rooms) {
    if (room.across && room.height >= request.natural) {
      chosen = &room;
      break;
    }
  }
  // Above the anchor lies what it belongs to (the word over a pronunciation): only when no other
  // side holds even the compact panel does the panel go there for more room.
  const auto roomiest = [&rooms](auto accepted) {
    const Room* found = nullptr;
    for (const Room& room : rooms) {
      if (room.across && accepted(room) && (!found || room.height > found->height)) found = &room;
    }
    return found;
  };
  if (!chosen) {
    chosen = roomiest([&request](const Room& room) {
      return room.side != PopoverSide::above && room.height >= request.compactLeast;
    });
  }
  if (!chosen) chosen = roomiest([](const Room&) { return true; });

  PopoverPlace place;
  place.side = chosen->side;
  const qreal panelHeight = std::max<qreal>(0, std::min(request.natural, chosen->height));
  place.compact = panelHeight < request.least;
  const qreal end = request.corner + arrow;
  if (place.side == PopoverSide::below || place.side == PopoverSide::above) {
    const qreal x = within(anchor.center().x() - request.width / 2, margin, width - margin - request.width);
    const qreal y = place.side == PopoverSide::below ? anchor.bottom() + arrow : anchor.top() - arrow - panelHeight;
    place.panel = QRectF(x, y, request.width, panelHeight);
    place.arrowAt = within(anchor.center().x() - x, end, request.width - end);
  } else {
    const qreal x = place.side == PopoverSide::right ? anchor.right() + arrow : anchor.left() - arrow - request.width;
    const qreal y = within(anchor.center().y() - panelHeight / 2, margin, height - margin - panelHeight);
    place.panel = QRectF(x, y, request.width, panelHeight);
    place.arrowAt = within(anchor.center().y() - y, end, panelHeight - end);
  }
  return place;
}

}  // namespace tessalo
