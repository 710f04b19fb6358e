// What the pronunciation guide shows for one phonetic text: the engine's guide, asked afresh on
// each change of the text or the deck's language, as a header line and rows ready to draw. Each
// row is tagged "stress" (the two stress marks, shown before the syllable "ta"), "mark" (the
// key's other marks) or "sound".
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

class PronunciationGuideModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString pronunciation READ pronunciation WRITE setPronunciation NOTIFY inputsChanged)
  Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY inputsChanged)
  Q_PROPERTY(QString languageLine READ languageLine NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  explicit PronunciationGuideModel(QObject* parent = nullptr);

  QString pronunciation() const { return pronunciation_; }
  void setPronunciation(const QString& text);
  // The deck's language as stored; empty for none.
  QString language() const { return language_; }
  void setLanguage(const QString& language);

  // "<language> sounds, said for an English speaker".
  QString languageLine() const { return languageLine_; }
  // Each row: symbol, kind, soundsLike (never empty), example ("as in …", or empty).
  QVariantList rows() const { return rows_; }

 signals:
  void inputsChanged();
  void changed();

 private:
  void rebuild();

  QString pronunciation_;
  QString language_;
  QString languageLine_;
  QVariantList rows_;
};

}  // namespace tessalo
