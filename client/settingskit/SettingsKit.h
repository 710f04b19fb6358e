// What the settings controls compute, for QML: a sentence's units, the rendering a detail text
// takes, inline links as styled text, whether an address leaves the application, key labels,
// number commits and revealing a folder. Main thread only.
#pragma once

#include "PathReveal.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

namespace tessalo {

class SettingsKit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static SettingsKit& shared();
  static SettingsKit* create(QQmlEngine*, QJSEngine*);

  // How a Detail draws its text: "keys" (a KeySentence), "linked" (styled text with links) or
  // "plain". Text that is not markup is always plain.
  static QString detailForm(const QString& text, bool markup);
  // True when the address's scheme, in any case, is http or https.
  static bool isOutbound(const QUrl& url);

  // Units as lists of pieces, each {kind: "words"|"keys"|"link", text, keys, spoken, url, link,
  // lead}; keys are labelled as this platform names them. The words of one link share `link`, its
  // number in the sentence (-1 for no link), and its first word is the `lead`.
  Q_INVOKABLE QVariantList units(const QString& text) const;
  Q_INVOKABLE QString form(const QString& text, bool markup) const { return detailForm(text, markup); }
  Q_INVOKABLE QString glued(const QString& text) const;
  // Styled text with <a href> runs, or the empty text when there is no valid link.
  Q_INVOKABLE QString linked(const QString& text) const;
  // Where a drawn paragraph (a Text of `linked` styled text) shows each link of `markup`, in
  // reading order: {url, label, x, y, width, height, rects}, the box around the link and, inside
  // it, one {x, y, width, height} for each line the link is drawn on. Read off the Text's layout.
  Q_INVOKABLE QVariantList linkPlaces(QQuickItem* paragraph, const QString& markup) const;
  Q_INVOKABLE bool outbound(const QUrl& url) const { return isOutbound(url); }
  // {text, write: bool, value}: the field's text after a commit and the value to store.
  Q_INVOKABLE QVariantMap commitNumber(const QString& text, qint64 value, qint64 low, qint64 high) const;
  Q_INVOKABLE QString abbreviatedPath(const QString& path) const;
  // The updates card's line for the last check (a date, or null for none), as of now.
  Q_INVOKABLE QString lastCheckLine(const QVariant& date) const;
  Q_INVOKABLE void reveal(const QString& folder, const QString& select);

  // The file manager `reveal` asks; tests hand in their own.
  void setFileManager(std::unique_ptr<FileManager> files) { files_ = std::move(files); }

 private:
  SettingsKit();

  std::unique_ptr<FileManager> files_;
};

}  // namespace tessalo
