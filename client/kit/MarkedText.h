// The editing side of bold markers for QML: `BoldTarget` (the marked field that last gained
// focus, held weakly, so the bold button reaches it), the `BoldMarkers` singleton that toggles the
// markers in a field's document, `PlaceholderAccept` (right arrow copies the placeholder into an
// empty field) and the `CardText` singleton that styles card text. Main thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class BoldTarget : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The field whose wrap() the bold command calls; null once that field is gone.
  Q_PROPERTY(QObject* field READ field WRITE setField NOTIFY fieldChanged)

 public:
  using QObject::QObject;
  QObject* field() const { return field_; }
  void setField(QObject* field);
  // Calls the field's wrap(); does nothing without a field.
  Q_INVOKABLE void apply();

 signals:
  void fieldChanged();

 private:
  QPointer<QObject> field_;
};

class BoldMarkerEditor : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(BoldMarkers)
  QML_SINGLETON

 public:
  using QObject::QObject;
  // Toggles the markers around the selection (UTF-16 positions) of the document, editing only
  // the markers in one undo step. Answers the new selection as [start, end] in UTF-16 positions,
  // or undefined when nothing changed. `known` false: no selection was ever made, so the command
  // acts at the end of the text.
  Q_INVOKABLE QVariant toggle(QQuickTextDocument* document, int selectionStart, int selectionEnd,
                              bool known = true) const;
};

class CardTextStyler : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CardText)
  QML_SINGLETON

 public:
  using QObject::QObject;
  // The card text as StyledText (see kit/CardText.h); an empty key means none.
  Q_INVOKABLE QString styled(const QString& text, const QString& key, const QColor& boldColor) const;
};

class PlaceholderAccept : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // A text field or area (anything with `text` and `cursorPosition`).
  Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
  Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)

 public:
  using QObject::QObject;
  QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* target);
  QString placeholder() const { return placeholder_; }
  void setPlaceholder(const QString& placeholder);

 signals:
  void targetChanged();
  void placeholderChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QQuickItem> target_;
  QString placeholder_;
};

}  // namespace tessalo
