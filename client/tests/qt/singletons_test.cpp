// Objects that C++ and QML share must be one object: QML reaching its singleton and C++ calling
// `shared()` have to meet, or a request posted on one side is never heard on the other.
#include "app/PreferencesType.h"
#include "kit/HardwareKeyboard.h"
#include "kit/KeyboardUse.h"
#include "navigation/AppRequests.h"
#include "navigation/PairingRequest.h"
#include "navigation/SettingsLinks.h"
#include "navigation/SettingsWindow.h"
#include "navigation/WindowPlaces.h"
#include "QtTestPrograms.h"
#include "settingskit/SettingsKit.h"
#include "updates/UpdateController.h"
#include "updates/UpdateStatus.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace tessalo;
using namespace Qt::StringLiterals;

// For each name, loads a one-line QML object that reads the Tessalo singleton of that name and
// compares it with the object C++ gets from shared().
class SingletonsTest : public QObject {
  Q_OBJECT

 private slots:
  void qmlReachesTheSharedObject_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QObject*>("shared");
    // Some shared() functions return a reference and some return a pointer. Each is cast to
    // QObject* so every row compares addresses.
    QTest::newRow("AppRequests") << u"AppRequests"_s << static_cast<QObject*>(&AppRequests::shared());
    QTest::newRow("PairingRequest") << u"PairingRequest"_s << static_cast<QObject*>(&PairingRequest::shared());
    QTest::newRow("HardwareKeyboard") << u"HardwareKeyboard"_s << static_cast<QObject*>(HardwareKeyboard::shared());
    QTest::newRow("KeyboardUse") << u"KeyboardUse"_s << static_cast<QObject*>(KeyboardUse::shared());
    QTest::newRow("UpdateStatus") << u"UpdateStatus"_s << static_cast<QObject*>(&UpdateStatus::shared());
    QTest::newRow("UpdateController") << u"UpdateController"_s
                                      << static_cast<QObject*>(&UpdateController::shared());
    QTest::newRow("Preferences") << u"Preferences"_s << static_cast<QObject*>(&Preferences::shared());
    QTest::newRow("SettingsLinks") << u"SettingsLinks"_s << static_cast<QObject*>(&SettingsLinks::shared());
    QTest::newRow("SettingsKit") << u"SettingsKit"_s << static_cast<QObject*>(&SettingsKit::shared());
    QTest::newRow("WindowPlaces") << u"WindowPlaces"_s << static_cast<QObject*>(&WindowPlaces::shared());
    QTest::newRow("SettingsWindowController")
        << u"SettingsWindowController"_s << static_cast<QObject*>(&SettingsWindowController::shared());
  }

  void qmlReachesTheSharedObject() {
    QFETCH(QString, name);
    QFETCH(QObject*, shared);
    // Each row builds a new engine, so the singleton it reaches must be the process-wide object
    // and not one made for this engine.
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    // For the row "UpdateStatus" the source reads `QtObject { property QtObject reached:
    // UpdateStatus }`.
    component.setData((u"import QtQml\nimport Tessalo\nQtObject { property QtObject reached: "_s + name + u" }\n"_s).toUtf8(),
                      QUrl::fromLocalFile(u"scene.qml"_s));
    std::unique_ptr<QObject> scene(component.create());
    // create() returns null when the name does not resolve, and the error text then says why.
    QVERIFY2(scene, qPrintable(component.errorString()));
    // Compares identity: the QML side must hold the very same object, not an equal one.
    QCOMPARE(scene->property("reached").value<QObject*>(), shared);
  }
};

TESSALO_QT_TEST("singletons", SingletonsTest)
#include "singletons_test.moc"
