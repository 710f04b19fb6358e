// The theme's tokens in both appearances, the faces behind each weight, and font registration.
#include "kit/CardBox.h"
#include "kit/SystemAppearance.h"
#include "kit/Theme.h"
#include "QtTestPrograms.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMetaProperty>
#include <QRawFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using tessalo::Appearance;
using tessalo::CardBox;
using tessalo::Theme;

namespace {

// Checks the Theme and CardBox singletons: color tokens read by property name in both appearances,
// the face chosen for each font kind and weight, fractional sizes, digit widths, font-folder
// registration and the key-cap font. Faces are identified by the PostScript name read from the
// face's own name table, not by family strings. Colors are compared within a small tolerance
// because expected values are written as fractions. Theme is process-wide, so cleanup() returns it
// to Light after every test; token() aborts the whole run with qFatal when the holder has no
// property of that name.
QColor token(const QObject* holder, const char* name) {
  const QMetaObject* meta = holder->metaObject();
  const int index = meta->indexOfProperty(name);
  if (index < 0) qFatal("no token %s", name);
  return meta->property(index).read(holder).value<QColor>();
}

// Components are fractions from 0 to 1; alpha defaults to opaque.
QColor rgba(double red, double green, double blue, double alpha = 1) {
  return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

// Each channel may differ by under 0.002, about half of an 8-bit step (1/255 is about 0.0039), so
// values written to three decimals still match.
bool near(const QColor& a, const QColor& b) {
  const auto close = [](float x, float y) { return std::abs(x - y) < 0.002f; };
  return close(a.redF(), b.redF()) && close(a.greenF(), b.greenF()) &&
         close(a.blueF(), b.blueF()) && close(a.alphaF(), b.alphaF());
}

// The PostScript name (name ID 6) from the face's own "name" table.
QString postScriptName(const QFont& font) {
  // A font with no name table gives an empty array, which the size check below turns into an empty
  // name.
  const QByteArray table = QRawFont::fromFont(font).fontTable("name");
  // The six-byte header holds a format word, the record count at offset 2 and the start of string
  // storage at offset 4.
  if (table.size() < 6) return {};
  const auto u16 = [&table](qsizetype at) {
    // Reads a big-endian 16-bit word; a read past the end yields 0, so a truncated table gives
    // name ID 0 and its records are skipped.
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
  };
  const int count = u16(2);
  const int strings = u16(4);
  for (int record = 0; record < count; ++record) {
    // Records are 12 bytes after the header: record 2 starts at 6 + 2*12 = 30, with platform at
    // 30, name ID at 36, length at 38 and string offset at 40.
    const qsizetype at = 6 + record * 12;
    // Only name ID 6 is wanted; the first such record wins, whatever its platform.
    if (u16(at + 6) != 6) continue;
    const int platform = u16(at);
    const QByteArray bytes = table.mid(strings + u16(at + 10), u16(at + 8));
    // Platform 1 strings are single bytes; every other platform is decoded as big-endian UTF-16.
    if (platform == 1) return QString::fromLatin1(bytes);
    QString text;
    // Steps through byte pairs; an odd trailing byte is dropped.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
      text += QChar(qFromBigEndian<quint16>(bytes.constData() + i));
    return text;
  }
  return {};
}

}  // namespace

class ThemeTest : public QObject {
  Q_OBJECT

 private slots:
  // apply() changes the shared singleton, so each test and each data row starts from Light.
  void cleanup() { Theme::instance()->apply(Appearance::Light); }

  void tokens_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("desk light") << false << "desk" << rgba(0.914, 0.918, 0.902);
    QTest::newRow("desk dark") << true << "desk" << rgba(0.078, 0.086, 0.098);
    QTest::newRow("card light is white") << false << "card" << rgba(1, 1, 1);
    QTest::newRow("muted dark") << true << "muted" << rgba(0.561, 0.576, 0.608);
    // Several rows tie tokens together: hair is the ink color at alpha 0.2, paper equals desk,
    // rule equals hair, and the grid rows are the same ink fully transparent.
    QTest::newRow("hair light is light ink at 0.2") << false << "hair" << rgba(0.09, 0.098, 0.11, 0.2);
    QTest::newRow("hair dark is dark ink at 0.2") << true << "hair" << rgba(0.914, 0.918, 0.898, 0.2);
    QTest::newRow("hairSoft dark") << true << "hairSoft" << rgba(0.914, 0.918, 0.898, 0.07);
    QTest::newRow("good is moss, dark") << true << "good" << rgba(0.247, 0.682, 0.471);
    QTest::newRow("accent is moss, light") << false << "accent" << rgba(0.09, 0.42, 0.271);
    QTest::newRow("paper is desk, dark") << true << "paper" << rgba(0.078, 0.086, 0.098);
    QTest::newRow("rule is hair, light") << false << "rule" << rgba(0.09, 0.098, 0.11, 0.2);
    QTest::newRow("grid is clear ink") << false << "grid" << rgba(0.09, 0.098, 0.11, 0);
    QTest::newRow("gridDark is clear ink") << true << "gridDark" << rgba(0.914, 0.918, 0.898, 0);
    QTest::newRow("again dark") << true << "again" << rgba(0.933, 0.42, 0.388);
    QTest::newRow("easy light") << false << "easy" << rgba(0.114, 0.373, 0.706);
    // maskNeutral has the same value in both appearances.
    QTest::newRow("maskNeutral light") << false << "maskNeutral" << rgba(0.36, 0.38, 0.44);
    QTest::newRow("maskNeutral dark") << true << "maskNeutral" << rgba(0.36, 0.38, 0.44);
    // Rows named CardBox.* are CardBox properties, reached through the fallback in tokens().
    QTest::newRow("CardBox.outline dark") << true << "outline" << rgba(0.914, 0.918, 0.898, 0.5);
    QTest::newRow("CardBox.onMoss dark") << true << "onMoss" << rgba(0.055, 0.102, 0.075);
    QTest::newRow("CardBox.card2 light") << false << "card2" << rgba(0.957, 0.961, 0.949);
    QTest::newRow("CardBox.hardInk light") << false << "hardInk" << rgba(0.549, 0.353, 0.027);
  }

  void tokens() {
    QFETCH(bool, dark);
    QFETCH(QString, name);
    QFETCH(QColor, expected);
    Theme::instance()->apply(dark ? Appearance::Dark : Appearance::Light);
    const QByteArray property = name.toLatin1();
    // A name Theme does not declare is looked up on CardBox, so one table covers both singletons;
    // a name on neither stops the run in token().
    const QObject* holder = Theme::instance()->metaObject()->indexOfProperty(property) >= 0
                                ? static_cast<QObject*>(Theme::instance())
                                : static_cast<QObject*>(CardBox::instance());
    const QColor actual = token(holder, property.constData());
    // The failure message shows both colors as #AARRGGBB.
    QVERIFY2(near(actual, expected), qPrintable(actual.name(QColor::HexArgb) + u" vs "_qs +
                                                expected.name(QColor::HexArgb)));
  }

  void appearanceFlipsNotifyOnceAndSystemReturnsToTheDesktop() {
    Theme* theme = Theme::instance();
    theme->apply(Appearance::Light);
    // Two identical Dark calls must give one change on each spy, so CardBox is expected to follow
    // Theme and a repeated appearance to emit nothing.
    QSignalSpy changed(theme, &Theme::changed);
    QSignalSpy cardBoxChanged(CardBox::instance(), &CardBox::changed);
    theme->apply(Appearance::Dark);
    theme->apply(Appearance::Dark);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(cardBoxChanged.count(), 1);
    QVERIFY(theme->dark());
    // The application palette's window color is expected to follow the desk token.
    QCOMPARE(QGuiApplication::palette().color(QPalette::Window), theme->desk());
    // The lower-case string selects System, after which dark() must agree with SystemAppearance.
    theme->applyAppearance(u"system"_qs);
    QCOMPARE(theme->dark(), theme->system()->dark());
    QCOMPARE(theme->appearance(), Appearance::System);
    // The capitalised string is expected to leave the appearance unchanged.
    theme->applyAppearance(u"Dark"_qs);
    QCOMPARE(theme->appearance(), Appearance::System);
  }

  void faces_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("postScript");
    // Weights below regular map up to the regular face and weights above the heaviest map down:
    // sans Black gives Bold, serif ExtraBold gives SemiBold, mono Bold gives SemiBold.
    QTest::newRow("sans thin") << "sans" << int(QFont::Thin) << "InstrumentSans-Regular";
    QTest::newRow("sans ultra light") << "sans" << int(QFont::ExtraLight) << "InstrumentSans-Regular";
    QTest::newRow("sans regular") << "sans" << int(QFont::Normal) << "InstrumentSans-Regular";
    QTest::newRow("sans medium") << "sans" << int(QFont::Medium) << "InstrumentSans-Medium";
    QTest::newRow("sans semibold") << "sans" << int(QFont::DemiBold) << "InstrumentSans-SemiBold";
    QTest::newRow("sans bold") << "sans" << int(QFont::Bold) << "InstrumentSans-Bold";
    QTest::newRow("sans black") << "sans" << int(QFont::Black) << "InstrumentSans-Bold";
    // Light serif also maps to the regular face.
    QTest::newRow("serif light") << "serif" << int(QFont::Light) << "Literata24pt-Regular";
    QTest::newRow("serif medium") << "serif" << int(QFont::Medium) << "Literata24pt-Medium";
    QTest::newRow("serif semibold") << "serif" << int(QFont::DemiBold) << "Literata24pt-SemiBold";
    QTest::newRow("serif heavy has no bold") << "serif" << int(QFont::ExtraBold) << "Literata24pt-SemiBold";
    QTest::newRow("italic regular") << "serifItalic" << int(QFont::Normal) << "Literata24pt-Italic";
    QTest::newRow("italic medium") << "serifItalic" << int(QFont::Medium) << "Literata24pt-MediumItalic";
    // The italic kind has no bold either, so Bold gives the semibold italic.
    QTest::newRow("italic bold") << "serifItalic" << int(QFont::Bold) << "Literata24pt-SemiBoldItalic";
    QTest::newRow("mono regular") << "mono" << int(QFont::Normal) << "InstrumentSansTabular-Regular";
    QTest::newRow("mono medium") << "mono" << int(QFont::Medium) << "InstrumentSansTabular-Medium";
    QTest::newRow("mono semibold") << "mono" << int(QFont::DemiBold) << "InstrumentSansTabular-SemiBold";
    QTest::newRow("mono bold is semibold") << "mono" << int(QFont::Bold) << "InstrumentSansTabular-SemiBold";
  }

  void faces() {
    QFETCH(QString, kind);
    QFETCH(int, weight);
    QFETCH(QString, postScript);
    const Theme* theme = Theme::instance();
    QFont font;
    // Calls sans, serif, serifItalic or mono by name through the meta-object, so each must be
    // invokable with (qreal, int) and return QFont; a failed call leaves the default font, whose
    // name will not match.
    QMetaObject::invokeMethod(const_cast<Theme*>(theme), kind.toLatin1().constData(),
                              Q_RETURN_ARG(QFont, font), Q_ARG(qreal, 13), Q_ARG(int, weight));
    QCOMPARE(postScriptName(font), postScript);
    // The size argument comes back as a pixel size, not a point size.
    QCOMPARE(font.pixelSize(), 13);
  }

  void fractionalSizesAreKept() {
    const QFont font = Theme::instance()->sans(12.5, QFont::DemiBold);
    // 12.5 rounds to 13 pixels in QFontInfo, yet the line height must differ from size 12 by more
    // than 0.1, showing the half pixel is kept for layout.
    QCOMPARE(QFontInfo(font).pixelSize(), 13);
    QVERIFY(std::abs(QFontMetricsF(font).height() - QFontMetricsF(Theme::instance()->sans(12)).height()) > 0.1);
  }

  void monoDigitsHaveOneWidthButSansDigitsDoNot() {
    const QFontMetricsF mono(Theme::instance()->mono(13, QFont::Medium));
    const QFontMetricsF sans(Theme::instance()->sans(13, QFont::Medium));
    QSet<qreal> monoWidths, sansWidths;
    // Collects the distinct advances of the ten digits; a set of one means every digit has the
    // same width.
    for (char digit = '0'; digit <= '9'; ++digit) {
      monoWidths.insert(mono.horizontalAdvance(QLatin1Char(digit)));
      sansWidths.insert(sans.horizontalAdvance(QLatin1Char(digit)));
    }
    QCOMPARE(monoWidths.size(), 1);
    QVERIFY(sansWidths.size() > 1);
    // Letters must measure the same in both, so the tabular face differs only in its digits.
    QCOMPARE(mono.horizontalAdvance(u"Settings"_qs), sans.horizontalAdvance(u"Settings"_qs));
  }

  // Only names ending in lower-case .ttf count, and a file with that ending that is not a font is
  // not counted.
  void fontsRegisterOnlyLowerCaseTtf_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("registered");
    QTest::newRow("only OpenType files") << QStringList{u"a.otf"_qs, u"b.otf"_qs} << 0;
    QTest::newRow("upper-case TTF") << QStringList{u"a.TTF"_qs, u"b.Ttf"_qs} << 0;
    QTest::newRow("empty folder") << QStringList{} << 0;
    QTest::newRow("one lower-case ttf among others") << QStringList{u"a.TTF"_qs, u"b.ttf"_qs, u"c.otf"_qs} << 1;
    QTest::newRow("a broken ttf does not count") << QStringList{u"broken.ttf"_qs} << 0;
  }

  void fontsRegisterOnlyLowerCaseTtf() {
    QFETCH(QStringList, files);
    QFETCH(int, registered);
    QTemporaryDir folder;
    for (const QString& file : files) {
      // Files named broken* get plain text instead of font data.
      if (file.startsWith(u"broken")) {
        QFile broken(folder.filePath(file));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a font");
        continue;
      }
      // Every other name is a copy of one real font from the resources, so only the extension
      // differs between rows.
      QVERIFY(QFile::copy(u":/Fonts/InstrumentSans-Regular.ttf"_qs, folder.filePath(file)));
    }
    // The return value is the number of fonts registered.
    QCOMPARE(Theme::registerFontFolder(folder.path()), registered);
    // A folder that does not exist registers nothing rather than failing.
    QCOMPARE(Theme::registerFontFolder(folder.filePath(u"missing"_qs)), 0);
  }

  // Letters, digits, words, two arrows together and the empty key get the 11.5 DemiBold face; a
  // single arrow, the return sign and the emoji get the 15 Medium one.
  void keyCapFaces_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<int>("weight");
    QTest::newRow("digit") << "1" << 11.5 << int(QFont::DemiBold);
    QTest::newRow("letter") << "E" << 11.5 << int(QFont::DemiBold);
    // A letter followed by a combining accent is two code units yet still gets the letter face.
    QTest::newRow("accented letter, decomposed") << "e\u0301" << 11.5 << int(QFont::DemiBold);
    QTest::newRow("word") << "Space" << 11.5 << int(QFont::DemiBold);
    QTest::newRow("arrow") << "\u2192" << 15.0 << int(QFont::Medium);
    QTest::newRow("return sign") << "\u21a9" << 15.0 << int(QFont::Medium);
    QTest::newRow("Ctrl modifier word") << "Ctrl" << 11.5 << int(QFont::DemiBold);
    QTest::newRow("two arrows") << "\u2190\u2192" << 11.5 << int(QFont::DemiBold);
    // Two UTF-16 code units forming one character; it still gets the larger symbol face.
    QTest::newRow("emoji outside the basic plane") << "\U0001F600" << 15.0 << int(QFont::Medium);
    QTest::newRow("empty") << "" << 11.5 << int(QFont::DemiBold);
  }

  void keyCapFaces() {
    QFETCH(QString, key);
    QFETCH(qreal, size);
    QFETCH(int, weight);
    const QFont font = Theme::instance()->keyCapFont(key);
    const QFont expected = Theme::instance()->sans(size, weight);
    // Compared by weight, point size and pixel size rather than as whole fonts.
    QCOMPARE(font.weight(), expected.weight());
    QCOMPARE(font.pointSizeF(), expected.pointSizeF());
    QCOMPARE(font.pixelSize(), expected.pixelSize());
  }
};

TESSALO_QT_TEST("theme", ThemeTest)
#include "theme_test.moc"
