// Every symbol of the icon table draws, in the colour asked for; unknown names draw nothing; and
// every symbol name the QML under client/ uses is in the table.
#include "kit/IconProvider.h"
#include "kit/IconTable.h"
#include "QtTestPrograms.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include "build_paths.h"

using tessalo::IconProvider;

namespace {

// Counts the pixels with any alpha at all, as a measure of how much of the image was drawn; a
// fully transparent image gives 0.
int coveredPixels(const QImage& image) {
  int covered = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) covered += qAlpha(image.pixel(x, y)) > 0;
  return covered;
}

}  // namespace

class IconsTest : public QObject {
  Q_OBJECT

 private slots:
  // chop(4) strips ".svg" from each resource file name. The two lists are compared after sorting,
  // so every table name needs a file and every file needs a table name, and order does not matter.
  void tableAndFilesAgree() {
    QStringList files = QDir(u":/Icons"_qs).entryList({u"*.svg"_qs}, QDir::Files);
    for (QString& file : files) file.chop(4);
    QStringList names = tessalo::IconTable::names();
    files.sort();
    names.sort();
    QCOMPARE(names, files);
  }

  // Each icon must cover more than 1/40 of the 48×48 area (2304 / 40 = 57 pixels in integer
  // division) but not the whole square. At least one pixel must exactly match the requested
  // colour; the rest, such as anti-aliased edges, may differ.
  void everyIconDrawsInItsColour() {
    const QColor moss = QColor::fromRgbF(0.09f, 0.42f, 0.271f);
    for (const QString& name : tessalo::IconTable::names()) {
      const QImage image = IconProvider::render(name, QSize(48, 48), moss);
      const int covered = coveredPixels(image);
      QVERIFY2(covered > 48 * 48 / 40, qPrintable(name));
      QVERIFY2(covered < 48 * 48, qPrintable(name));
      bool inColour = false;
      for (int y = 0; y < 48 && !inColour; ++y)
        for (int x = 0; x < 48 && !inColour; ++x)
          inColour = image.pixel(x, y) == moss.rgba();
      QVERIFY2(inColour, qPrintable(name));
    }
  }

  // With one colour the inner mark is cut through to transparency, while a point near the top edge
  // stays opaque. With a second colour the same centre pixel is drawn in that colour instead.
  void innerMarksAreKnockedOutOrTakeTheSecondColour() {
    // The centre of the filled circle is where the checkmark's stroke runs.
    const QImage knocked = IconProvider::render(u"xmark.octagon.fill"_qs, QSize(48, 48), Qt::black);
    QCOMPARE(qAlpha(knocked.pixel(24, 24)), 0);
    QCOMPARE(qAlpha(knocked.pixel(24, 6)), 255);
    const QImage palette =
        IconProvider::render(u"xmark.octagon.fill"_qs, QSize(48, 48), Qt::black, Qt::white);
    QCOMPARE(palette.pixel(24, 24), qRgb(255, 255, 255));
    QCOMPARE(palette.pixel(24, 6), qRgb(0, 0, 0));
  }

  // Paths, resource paths, the empty name and a name that differs only in letter case must all be
  // unknown to the table.
  void unknownNamesDrawNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("not a symbol") << "no.such.symbol";
    QTest::newRow("a path") << "../fonts/OFL.txt";
    QTest::newRow("a resource path") << ":/Icons/checkmark.svg";
    QTest::newRow("empty") << "";
    QTest::newRow("letter case differs") << "Checkmark";
  }

  void unknownNamesDrawNothing() {
    QFETCH(QString, name);
    QCOMPARE(tessalo::IconTable::resource(name), QString());
    IconProvider provider;
    QSize size;
    // Even for an unknown name, the provider reports the requested size and returns an image of
    // that size with nothing drawn in it.
    const QImage image = provider.requestImage(name + u"?color=ff000000"_qs, &size, QSize(20, 20));
    QCOMPARE(size, QSize(20, 20));
    QCOMPARE(coveredPixels(image), 0);
  }

  // Round trip: source builds the URL. Removing its scheme and authority, then the leading '/',
  // leaves the id string that requestImage is handed, and the size and the exact colour from the
  // URL must come back out.
  void providerReadsNameColourAndSize() {
    IconProvider provider;
    QSize size;
    const QUrl url = IconProvider::source(u"checkmark"_qs, QColor(0x10, 0x80, 0x40), Qt::transparent);
    const QString request = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
    const QImage image = provider.requestImage(request, &size, QSize(30, 30));
    QCOMPARE(size, QSize(30, 30));
    QCOMPARE(image.size(), QSize(30, 30));
    bool found = false;
    for (int y = 0; y < 30 && !found; ++y)
      for (int x = 0; x < 30 && !found; ++x) found = image.pixel(x, y) == qRgb(0x10, 0x80, 0x40);
    QVERIFY(found);
  }

  // Symbol names reach the QML as literals of the properties that take one.
  void everySymbolTheQmlNamesIsInTheTable() {
    // Captures what follows any of these property names up to the end of the line or a ';'. The
    // literal pattern then takes each quoted lowercase dotted word from that text, so both
    // branches of a conditional are checked.
    const QRegularExpression property(
        uR"re((?:systemImage|iconName|symbol|\bname)\s*:\s*([^\n;]*))re"_qs);
    const QRegularExpression literal(uR"re("([a-z0-9]+(?:\.[a-z0-9]+)*)")re"_qs);
    const QRegularExpression iconBlock(uR"re(\bIcon\s*\{)re"_qs);
    const QStringList known = tessalo::IconTable::names();
    int checked = 0;
    QDirIterator files(QString::fromUtf8(tessalo_client_dir), {u"*.qml"_qs}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(file.readAll());
      auto matches = property.globalMatch(text);
      while (matches.hasNext()) {
        const auto match = matches.next();
        // "name:" is also used for things other than icons, so it counts only when the nearest
        // "Icon {" before it comes after the nearest '}' before it, that is, when it sits in an
        // Icon block that has not yet closed.
        const bool isIconName = !match.captured(0).startsWith(u"name") ||
                                text.lastIndexOf(iconBlock, match.capturedStart()) >
                                    text.lastIndexOf(u'}', match.capturedStart());
        if (!isIconName) continue;
        auto literals = literal.globalMatch(match.captured(1));
        while (literals.hasNext()) {
          const QString name = literals.next().captured(1);
          QVERIFY2(known.contains(name), qPrintable(file.fileName() + u": "_qs + name));
          ++checked;
        }
      }
    }
    // Requires at least one literal to have been checked, so an empty or wrong source folder, or
    // renamed properties, fail the test instead of letting it pass with nothing checked.
    QVERIFY(checked > 0);
  }
};

TESSALO_QT_TEST("icons", IconsTest)
#include "icons_test.moc"
