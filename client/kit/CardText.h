// Card faces: the question and answer text of any card, still carrying the inline bold markup,
// and the styled text a card face draws. Card text is outside text: only escaped runs reach the
// styled text, so no markup of the card's own is ever interpreted. Pure; main thread (the engine's
// text operations are synchronous).
#pragma once

#include "records/ServerRecords.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tessalo {

// Picture cards: none. Cloze cards: the rendered question of the card's deletion. Others: `front`.
std::optional<QString> markedQuestion(const wire::Card& card);
// Picture cards: `extra`. Cloze cards: the rendered answer and `extra`, the empty ones dropped,
// joined by a blank line. Others: `back`. Never absent: a missing field is the empty text.
QString markedAnswer(const wire::Card& card);

namespace CardText {

// The text as Qt Quick's StyledText: the engine's runs of `text` (bold markup, and the forms of
// `key` when given), bold runs in <b> coloured `boldColor` ("#rrggbb"), plain runs without a
// colour of their own. Line breaks and repeated spaces survive StyledText's white-space folding.
QString styled(const QString& text, const std::optional<QString>& key, QStringView boldColor);

// The characters of `text` as StyledText shows them literally.
QString escaped(QStringView text);

}  // namespace CardText
}  // namespace tessalo
