// The texts of the About pane's product and data cards: which build this is, where the service
// and its maker live, and the folder that holds the collection. Fixed for the life of the process
// except the version line, which reads the build anew. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tessalo {

namespace UpdateWords {
// The build number shown in the version line; "1" when the build was given none.
QString build();
}  // namespace UpdateWords

class AboutPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString tagline READ tagline CONSTANT)
  Q_PROPERTY(QString subline READ subline CONSTANT)
  Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
  Q_PROPERTY(QString siteHost READ siteHost CONSTANT)
  Q_PROPERTY(QUrl siteURL READ siteURL CONSTANT)
  Q_PROPERTY(QUrl supportURL READ supportURL CONSTANT)
  Q_PROPERTY(QUrl studioURL READ studioURL CONSTANT)
  Q_PROPERTY(QString dataNote READ dataNote CONSTANT)
  Q_PROPERTY(QString collectionDetail READ collectionDetail CONSTANT)
  Q_PROPERTY(QString folder READ folder CONSTANT)
  Q_PROPERTY(QString collectionFile READ collectionFile CONSTANT)

 public:
  using QObject::QObject;

  static QString versionLine(const QString& version, const QString& build, const QString& sha);

  QString tagline() const { return QStringLiteral("Flashcards that never ask which copy to keep."); }
  QString subline() const;
  QString versionLine() const;
  QString siteHost() const;
  QUrl siteURL() const;
  QUrl supportURL() const;
  QUrl studioURL() const;
  QString dataNote() const;
  QString collectionDetail() const;
  // The data folder, and the collection file in it that "Show in Files" selects when it exists.
  QString folder() const;
  QString collectionFile() const;
};

}  // namespace tessalo
