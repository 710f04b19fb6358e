// A card's picture on screen: a local file fitted by its aspect ratio and read once for many
// views, the missing-picture line until the file comes back, and only a progress indicator
// without a URL or while a web picture has not arrived.
#include "pictures/LocalPictures.h"
#include "QtTestPrograms.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace tessalo;

class CardPictureTest : public QObject {
  Q_OBJECT

  QQmlEngine engine;
  // QTemporaryDir deletes itself with the test object. Its files outlive single tests, so each
  // test uses its own file name.
  QTemporaryDir folder;

  std::unique_ptr<QQuickItem> picture(const QUrl& url) {
    QQmlComponent component(&engine);
    // CardPicture is built from inline QML at a fixed 300×300 so the painted rectangles below have
    // known sizes.
    component.setData("import Tessalo\nCardPicture { width: 300; height: 300 }", QUrl());
    // The url is an initial property, so it is set before the component completes. The caller owns
    // the item through the unique_ptr.
    auto item = std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem*>(component.createWithInitialProperties({{QStringLiteral("url"), url}})));
    // A failed creation returns null after printing the QML errors, and the test's QVERIFY on the
    // view then fails.
    if (!item) qWarning() << component.errors();
    return item;
  }

  static QString shownText(QQuickItem* view) {
    auto* text = view->findChild<QQuickItem*>(QStringLiteral("missingText"));
    // Text counts only when the child exists and is visible; otherwise the result is empty.
    return text && text->isVisible() ? text->property("text").toString() : QString();
  }

  static bool busy(QQuickItem* view) {
    auto* indicator = view->findChild<QQuickItem*>(QStringLiteral("loadingIndicator"));
    return indicator && indicator->isVisible();
  }

 private slots:
  void initTestCase() {
    // The Basic style keeps the Qt Quick Controls look the same wherever the test runs.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // The Tessalo QML module is found through the resource root.
    engine.addImportPath(QStringLiteral("qrc:/"));
  }

  void aLocalPictureIsFittedByItsAspectRatio() {
    const QString path = folder.filePath(QStringLiteral("wide"));
    // A 400×100 image is four times as wide as it is tall.
    QImage(400, 100, QImage::Format_RGB32).save(path, "PNG");
    // Decode counts are compared to this starting value, so earlier tests do not affect the check.
    const int decodes = LocalPictures::decodeCount();
    auto view = picture(QUrl::fromLocalFile(path));
    QVERIFY(view);
    auto again = picture(QUrl::fromLocalFile(path));
    QVERIFY(again->property("shown").toBool());
    // Two views of one path cost a single decode, so the second view reuses the first view's
    // image.
    QCOMPARE(LocalPictures::decodeCount(), decodes + 1);
    QVERIFY(view->property("shown").toBool());
    // Fitted into 300×300, the 4:1 image is 300 wide and 300/4 = 75 high. It is centred vertically
    // at (300 − 75)/2 = 112.5.
    QCOMPARE(view->property("paintedRect").toRectF(), QRectF(0, 112.5, 300, 75));
    QVERIFY(shownText(view.get()).isEmpty());
    QVERIFY(!busy(view.get()));
  }

  void aMissingFileShowsTheLineUntilItIsBack() {
    const QString path = folder.filePath(QStringLiteral("later"));
    // The failed load of the absent file prints this warning, and the test declares it as
    // expected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Failed to get image from provider")));
    auto missing = picture(QUrl::fromLocalFile(path));
    QVERIFY(missing);
    QCOMPARE(shownText(missing.get()), QStringLiteral("This picture is missing from this computer."));
    QVERIFY(!busy(missing.get()));
    // The file now exists at the path that failed.
    QImage(20, 20, QImage::Format_RGB32).save(path, "PNG");
    // A new view of the same path shows the picture, so the earlier failure is not remembered for
    // that path.
    auto back = picture(QUrl::fromLocalFile(path));
    QVERIFY(back->property("shown").toBool());
    QVERIFY(shownText(back.get()).isEmpty());
  }

  void withoutAUrlOrBeforeAWebPictureArrivesOnlyTheIndicatorShows() {
    // One empty URL and one web URL whose picture has not arrived when checked. Both show only the
    // indicator, with no missing-picture text.
    for (const QUrl& url : {QUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/never.png"))}) {
      auto view = picture(url);
      QVERIFY(view);
      QVERIFY(busy(view.get()));
      QVERIFY(shownText(view.get()).isEmpty());
    }
  }

  void pathsWithAnyCharacterReachTheProvider() {
    // The name holds '#', '?', "%20", a space and an accented letter, characters that mean
    // something else in a URL. The picture must still be shown.
    const QString path = folder.filePath(QStringLiteral("a #b?c%20 é"));
    QImage(10, 10, QImage::Format_RGB32).save(path, "PNG");
    auto view = picture(QUrl::fromLocalFile(path));
    QVERIFY(view->property("shown").toBool());
  }
};

TESSALO_QT_TEST("card_picture", CardPictureTest)
#include "card_picture_test.moc"
