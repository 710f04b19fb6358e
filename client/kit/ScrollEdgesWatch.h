// The scroll edges of a vertical scroll view for QML: bind the visible rectangle's top and bottom
// (in content coordinates) and the content height; `above` and `below` follow, notifying only
// when they flip. The fades' gradient stops come with it, as (location, opacity) points.
#pragma once

#include "kit/ScrollEdges.h"

#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class ScrollEdgesWatch : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ScrollEdges)
  Q_PROPERTY(qreal visibleTop MEMBER m_top WRITE setVisibleTop NOTIFY visibleTopChanged)
  Q_PROPERTY(qreal visibleBottom MEMBER m_bottom WRITE setVisibleBottom NOTIFY visibleBottomChanged)
  Q_PROPERTY(qreal contentHeight MEMBER m_content WRITE setContentHeight NOTIFY contentHeightChanged)
  Q_PROPERTY(bool above READ above NOTIFY edgesChanged)
  Q_PROPERTY(bool below READ below NOTIFY edgesChanged)
  Q_PROPERTY(QVariantList topStops READ topStops CONSTANT)
  Q_PROPERTY(QVariantList bottomStops READ bottomStops CONSTANT)

 public:
  using QObject::QObject;

  void setVisibleTop(qreal top) { set(m_top, top, &ScrollEdgesWatch::visibleTopChanged); }
  void setVisibleBottom(qreal bottom) {
    set(m_bottom, bottom, &ScrollEdgesWatch::visibleBottomChanged);
  }
  void setContentHeight(qreal height) {
    set(m_content, height, &ScrollEdgesWatch::contentHeightChanged);
  }
  bool above() const { return m_edges.above; }
  bool below() const { return m_edges.below; }
  static QVariantList topStops();
  static QVariantList bottomStops();

 signals:
  void visibleTopChanged();
  void visibleBottomChanged();
  void contentHeightChanged();
  void edgesChanged();

 private:
  void set(qreal& field, qreal value, void (ScrollEdgesWatch::*changed)());

  qreal m_top = 0;
  qreal m_bottom = 0;
  qreal m_content = 0;
  ScrollEdges m_edges;
};

}  // namespace tessalo
