// The desktop's dark setting through a stand-in portal on a private session bus: what the reply
// says, changes while running, and every way of falling back to the palette.
#include "kit/SystemAppearance.h"
#include "PrivateBus.h"
#include "QtTestPrograms.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QtTest>

using tessalo::SystemAppearance;

namespace {

// Checks how SystemAppearance chooses between dark and light. A FakePortal object is exported once
// on a private dbus-daemon under the portal's well-known name and path, and each test builds a
// SystemAppearance on a second connection to that bus. Data rows set the Read reply, and tests
// emit SettingChanged straight from the FakePortal. The application palette, set light in init()
// or by the test itself, is the answer expected whenever the portal gives no usable value or
// cannot be reached.
const QString portalService = u"org.freedesktop.portal.Desktop"_qs;
const QString portalPath = u"/org/freedesktop/portal/desktop"_qs;

// Only the window colors differ between the two palettes; tests install one as the application
// palette so the fallback answer is known beforehand.
QPalette paletteOf(bool dark) {
  QPalette palette;
  palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
  palette.setColor(QPalette::WindowText, dark ? QColor(230, 230, 230) : QColor(20, 20, 20));
  return palette;
}

}  // namespace

// Answers Settings.Read with whatever `reply` holds.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  // Returned for every color-scheme read, so it must be set before the SystemAppearance is
  // constructed.
  QVariant reply;
  // Counts reads of any key; portalReply compares against the value taken just before
  // construction, so reads from earlier tests do not matter.
  int reads = 0;

 public slots:
  QDBusVariant Read(const QString& group, const QString& key) {
    ++reads;
    // Any other setting answers 0, so only the appearance group's color-scheme key ever sees
    // `reply`.
    if (group != u"org.freedesktop.appearance" || key != u"color-scheme") return QDBusVariant(0u);
    return QDBusVariant(reply);
  }

 signals:
  void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

class SystemAppearanceTest : public QObject {
  Q_OBJECT

  tessalo::test::PrivateBus bus;
  // Exported once in initTestCase and shared by every test.
  FakePortal portal;

  // The portal and the app reach the private bus under different connection names.
  QDBusConnection portalSide() { return bus.connect(u"portal"_qs); }
  QDBusConnection appSide() { return bus.connect(u"app"_qs); }

  // A value wrapped in a variant, as newer portals send it inside the method's own variant.
  static QVariant wrapped(const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); }

 private slots:
  void initTestCase() {
    // Every test needs the daemon; an empty address means it never started.
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon could not be started");
    QDBusConnection portalBus = portalSide();
    QVERIFY(portalBus.isConnected());
    // Exports both the Read slot and the SettingChanged signal at the portal path.
    QVERIFY(portalBus.registerObject(portalPath, &portal,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(portalBus.registerService(portalService));
  }

  // Each test starts from a light palette unless it sets its own.
  void init() { QGuiApplication::setPalette(paletteOf(false)); }

  void portalReply_data() {
    QTest::addColumn<QVariant>("reply");
    QTest::addColumn<bool>("paletteDark");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("fromPortal");
    QTest::newRow("prefer dark") << wrapped(1u) << false << true << true;
    // The bare number, without the inner variant, is expected to be read the same way as the
    // wrapped form.
    QTest::newRow("prefer dark, one variant only") << QVariant(1u) << false << true << true;
    QTest::newRow("prefer light over a dark palette") << wrapped(2u) << true << false << true;
    // A 0 reply arrives but counts as no preference: fromPortal stays false and the palette
    // decides.
    QTest::newRow("no preference keeps a dark palette") << wrapped(0u) << true << true << false;
    QTest::newRow("no preference keeps a light palette") << wrapped(0u) << false << false << false;
    // 7 is outside the values the rows name, so the dark palette wins.
    QTest::newRow("out of range") << wrapped(7u) << true << true << false;
    // A signed -1, a string and a double are none of them taken as a preference, so each falls
    // back to the light palette.
    QTest::newRow("negative") << wrapped(-1) << false << false << false;
    QTest::newRow("a word") << wrapped(u"dark"_qs) << false << false << false;
    QTest::newRow("a fraction") << wrapped(1.0) << false << false << false;
  }

  void portalReply() {
    QFETCH(QVariant, reply);
    QFETCH(bool, paletteDark);
    QFETCH(bool, dark);
    QFETCH(bool, fromPortal);
    QGuiApplication::setPalette(paletteOf(paletteDark));
    portal.reply = reply;
    const int reads = portal.reads;
    SystemAppearance appearance(appSide());
    // Construction never waits on the bus: until the reply, the palette speaks.
    QCOMPARE(appearance.dark(), paletteDark);
    // Exactly one Read per construction.
    QTRY_COMPARE(portal.reads, reads + 1);
    QTRY_COMPARE(appearance.fromPortal(), fromPortal);
    QTRY_COMPARE(appearance.dark(), dark);
  }

  void settingChangesNotifyOnce() {
    portal.reply = wrapped(2u);
    SystemAppearance appearance(appSide());
    QTRY_VERIFY(appearance.fromPortal());
    // Attached only after the first reply, so the initial light answer is not counted.
    QSignalSpy changed(&appearance, &SystemAppearance::darkChanged);
    const auto send = [this](const QString& group, const QString& key, uint value) {
      emit portal.SettingChanged(group, key, QDBusVariant(value));
    };
    send(u"org.freedesktop.appearance"_qs, u"color-scheme"_qs, 1);
    QTRY_VERIFY(appearance.dark());
    // The same value again, another key in the group, and the same key in another group must each
    // leave darkChanged quiet.
    send(u"org.freedesktop.appearance"_qs, u"color-scheme"_qs, 1);
    send(u"org.freedesktop.appearance"_qs, u"accent-color"_qs, 2);
    send(u"org.gnome.desktop.interface"_qs, u"color-scheme"_qs, 2);
    // Nothing to poll for, so a fixed wait gives the ignored signals time to arrive before
    // counting.
    QTest::qWait(100);
    QCOMPARE(changed.count(), 1);
    send(u"org.freedesktop.appearance"_qs, u"color-scheme"_qs, 2);
    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(!appearance.dark());
  }

  void noPortalOnTheBusFallsBackToThePalette() {
    QGuiApplication::setPalette(paletteOf(true));
    // Without the well-known name the object stays exported but the app's read finds no service.
    QVERIFY(portalSide().unregisterService(portalService));
    SystemAppearance appearance(appSide());
    // The wait only lets a failed read come back before the palette answer is checked.
    QTest::qWait(200);
    QVERIFY(appearance.dark());
    QVERIFY(!appearance.fromPortal());
    // Takes the name back so later tests find the portal again.
    QVERIFY(portalSide().registerService(portalService));
  }

  void noBusFallsBackToThePalette() {
    QGuiApplication::setPalette(paletteOf(true));
    // A connection name never opened gives a disconnected connection; the palette answer is
    // expected at once, with no wait.
    SystemAppearance appearance(QDBusConnection(u"never connected"_qs));
    QVERIFY(appearance.dark());
    QVERIFY(!appearance.fromPortal());
  }
};

TESSALO_QT_TEST("system_appearance", SystemAppearanceTest)
#include "system_appearance_test.moc"
