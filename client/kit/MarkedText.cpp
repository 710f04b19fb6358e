/*
 * Helps QML fields edit bold markers. `BoldTarget` keeps a weak pointer to a field and forwards
 * `apply` to that field's `wrap` method. `BoldMarkerEditor` turns UTF-16 selections into character
 * offsets and asks `BoldMarkers::toggle` for the result. It then changes the live document only by
 * inserting or removing "**" pairs, so the document's undo history stays intact. `CardTextStyler`
 * forwards to `CardText::styled`, and `PlaceholderAccept` watches key presses on its target.
 */
#include "MarkedText.h"

#include "kit/BoldMarkers.h"
#include "kit/CardText.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace tessalo {

void BoldTarget::setField(QObject* field) {
  if (field_ == field) return;
  field_ = field;
  emit fieldChanged();
}

void BoldTarget::apply() {
  // The method is called by name, so any object that has a `wrap` method can serve as the field.
  if (field_) QMetaObject::invokeMethod(field_, "wrap");
}

QVariant BoldMarkerEditor::toggle(QQuickTextDocument* document, int selectionStart, int selectionEnd,
                                  bool known) const {
  // With no document there is nothing to edit, and the result is undefined.
  if (document == nullptr || document->textDocument() == nullptr) return {};
  QTextDocument& doc = *document->textDocument();
  const QString text = doc.toPlainText();
  BoldMarkers::Range range;
  if (known) {
    // The selection may come either way round: start 7 and end 3 act as 3 to 7.
    const int from = std::min(selectionStart, selectionEnd);
    const int to = std::max(selectionStart, selectionEnd);
    range = {BoldMarkers::characterOffset(text, from), BoldMarkers::characterOffset(text, to, true)};
  } else {
    // An empty range at the end of the text.
    range.lower = range.upper = BoldMarkers::characterOffset(text, text.size());
  }
  const auto toggled = BoldMarkers::toggle(text, range);
  if (!toggled) return {};

  // Only the markers change, in one undo step: the words between them keep their place.
  const bool wrapped = toggled->text.size() > text.size();
  // These offsets count in the old text. Wrapping: with "ab cd" and "cd" selected, the new text is
  // "ab **cd**" with selection 5 to 7. Subtracting 2 gives 3 and 5, where the two markers go.
  // Unwrapping: adding 2 to the new selection gives the word bounds inside the old markers.
  const qsizetype lo = BoldMarkers::utf16Offset(text, wrapped ? toggled->selection.lower - 2 : toggled->selection.lower + 2);
  const qsizetype end = BoldMarkers::utf16Offset(text, wrapped ? toggled->selection.upper - 2 : toggled->selection.upper + 2);
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  if (wrapped) {
    // The closing marker goes in first, so inserting at `lo` does not shift `end`.
    cursor.setPosition(int(end));
    cursor.insertText(QStringLiteral("**"));
    cursor.setPosition(int(lo));
    cursor.insertText(QStringLiteral("**"));
  } else {
    // The closing marker is removed first, for the same reason: `lo` stays valid.
    cursor.setPosition(int(end));
    cursor.setPosition(int(end) + 2, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(int(lo) - 2);
    cursor.setPosition(int(lo), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  cursor.endEditBlock();
  // Converted back to UTF-16 against the new text, which QML selection positions use.
  return QVariantList{int(BoldMarkers::utf16Offset(toggled->text, toggled->selection.lower)),
                      int(BoldMarkers::utf16Offset(toggled->text, toggled->selection.upper))};
}

QString CardTextStyler::styled(const QString& text, const QString& key, const QColor& boldColor) const {
  // An empty key becomes no key, and the colour is passed as "#rrggbb".
  return CardText::styled(text, key.isEmpty() ? std::nullopt : std::optional<QString>(key),
                          boldColor.name(QColor::HexRgb));
}

void PlaceholderAccept::setTarget(QQuickItem* target) {
  if (target_ == target) return;
  // The filter moves from the old target to the new one. `target_` is a QPointer, so a destroyed
  // target reads as null.
  if (target_) target_->removeEventFilter(this);
  target_ = target;
  if (target_) target_->installEventFilter(this);
  emit targetChanged();
}

void PlaceholderAccept::setPlaceholder(const QString& placeholder) {
  if (placeholder_ == placeholder) return;
  placeholder_ = placeholder;
  emit placeholderChanged();
}

bool PlaceholderAccept::eventFilter(QObject* watched, QEvent* event) {
  if (watched != target_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad modifier comes with arrow keys on some keyboards; it is no modifier a user holds.
  const auto held = key->modifiers() & ~Qt::KeypadModifier;
  // Only a right arrow with no modifier held.
  if (key->key() != Qt::Key_Right || held != Qt::NoModifier) return false;
  // An empty placeholder, or a field that already has text, lets the arrow move the cursor as
  // usual.
  if (placeholder_.isEmpty() || !target_->property("text").toString().isEmpty()) return false;
  target_->setProperty("text", placeholder_);
  target_->setProperty("cursorPosition", int(placeholder_.size()));
  // Puts the cursor after the copied text. Returning true consumes the press, so the field never
  // sees it.
  return true;
}

}  // namespace tessalo
