// The order in which Tab and Shift+Tab visit a page's controls, where the item tree cannot give it:
// a scrolling list whose head and foot hold controls is one focus scope, and Qt's own chain jumps
// into it at whatever it last held. Placed anywhere in the page; acts only while the keyboard focus
// is on or inside one of its stops, so hidden pages and open popups keep Qt's chain.
//
// A stop is a control (taken when it takes the focus on Tab), a list (any item with `currentItem`
// and `count`: entered at its current item, the first one when none is current) or a group (its
// own Tab controls, in tree order). Stops hidden or disabled are passed over. Main thread.
#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQmlListProperty>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class TabOrder : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQmlListProperty<QQuickItem> stops READ stops)
  // Where the keyboard goes when the window's focus rests on nothing while this order is on show:
  // the page's first control, say, after the control that held the focus went away.
  Q_PROPERTY(QQuickItem* home READ home WRITE setHome NOTIFY homeChanged)

 public:
  explicit TabOrder(QQuickItem* parent = nullptr);
  ~TabOrder() override;

  QQmlListProperty<QQuickItem> stops();
  QQuickItem* home() const { return home_; }
  void setHome(QQuickItem* home);

  // The controls Tab visits now, in order: what each stop gives when it is entered.
  Q_INVOKABLE QList<QQuickItem*> entries() const;
  // Moves the focus one entry on (or back) from where it is; false when the focus is on none.
  Q_INVOKABLE bool move(bool forward);
  // Gives the focus to one entry as Tab would; a group gives it to its first control (its last,
  // going back).
  Q_INVOKABLE void enter(QQuickItem* entry, bool forward = true);

 signals:
  void homeChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QQuickWindow* window);
  void followFocus();
  void goHomeIfAdrift();
  bool adrift(QQuickItem* focus) const;

  using Stops = QList<QPointer<QQuickItem>>;
  Stops stops_;
  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> home_;
  QMetaObject::Connection drift_;
  QMetaObject::Connection focusShown_;
  QMetaObject::Connection focusEnabled_;
};

}  // namespace tessalo
