// "Show in Files" on the deck list's notice for an unreadable collection file, against a stand-in
// file manager on a private session bus: the click never waits for the file manager, and the
// kept copy's folder opens when it refuses, is missing, or does not answer.
#include "decks/DeckListNoticesModel.h"
#include "DeckStoreHarness.h"
#include "PrivateBus.h"
#include "QtTestPrograms.h"

#include <QDBusContext>
#include <QDBusError>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTest>

using namespace tessalo;
using namespace tessalo::test;
using namespace Qt::StringLiterals;

namespace show_in_files_test {

const QString service = u"org.freedesktop.FileManager1"_s;

enum class Manner { answers, refuses, neverAnswers };

}  // namespace show_in_files_test

using show_in_files_test::Manner;

// Takes ShowItems as the desktop's file manager does, or refuses it, or never answers.
class StandInFileManager : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  Manner manner = Manner::answers;
  QStringList asked;

 public slots:
  void ShowItems(const QStringList& uris, const QString&) {
    asked += uris;
    if (manner == Manner::refuses) sendErrorReply(QDBusError::Failed, u"No window to show it in."_s);
    if (manner == Manner::neverAnswers) setDelayedReply(true);
  }
};

// Stands in for the desktop's URL handler, which would start a program for a folder.
class OpenedFolders : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void open(const QUrl& url) { opened << url; }
};

class ShowInFilesTest : public QObject {
  Q_OBJECT

  PrivateBus bus;
  StandInFileManager files;
  OpenedFolders folders;
  DeckStoreHarness harness;
  std::unique_ptr<Store> store;
  std::unique_ptr<DeckListNoticesModel> notices;

  QString keptCopy() const { return store->keptCopy(); }
  QUrl folder() const { return QUrl::fromLocalFile(QFileInfo(keptCopy()).absolutePath()); }

  // The notice asking a file manager on the private bus that has `answerWithinMs` to answer.
  void askWithin(int answerWithinMs) {
    notices->setFileManager(std::make_unique<DesktopFileManager>(bus.connect(u"app"_s), answerWithinMs));
  }

 private slots:
  void initTestCase() {
    QVERIFY2(!bus.address().isEmpty(), "dbus-daemon could not be started");
    QDBusConnection side = bus.connect(u"files"_s);
    QVERIFY(side.registerObject(u"/org/freedesktop/FileManager1"_s, &files, QDBusConnection::ExportAllSlots));
    QDesktopServices::setUrlHandler(u"file"_s, &folders, "open");
    harness.write(u"collection.json"_s, "not json at all");
    store = harness.localStore();
    QVERIFY(QFileInfo::exists(keptCopy()));
  }

  void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"file"_s); }

  void init() {
    QVERIFY(bus.connect(u"files"_s).registerService(show_in_files_test::service));
    files.manner = Manner::answers;
    files.asked.clear();
    folders.opened.clear();
    notices = std::make_unique<DeckListNoticesModel>();
    notices->setStore(store.get());
    QVERIFY(notices->showInFilesShown());
  }

  void cleanup() { notices.reset(); }

  void anAnsweringFileManagerShowsTheKeptCopy() {
    askWithin(60000);
    notices->showInFiles();
    QVERIFY(files.asked.isEmpty());  // asked, not yet answered: the click did not wait
    QTRY_COMPARE(files.asked, QStringList{QUrl::fromLocalFile(keptCopy()).toString(QUrl::FullyEncoded)});
    // Replies come back in order: once a refused second request has opened the folder, the
    // first's answer has been read, and it opened nothing.
    files.manner = Manner::refuses;
    notices->showInFiles();
    QTRY_COMPARE(folders.opened.size(), 1);
    QCOMPARE(folders.opened.first(), folder());
  }

  void theFolderOpensWhenTheFileManagerFails_data() {
    QTest::addColumn<Manner>("manner");
    QTest::addColumn<bool>("onTheBus");
    QTest::addColumn<int>("answerWithinMs");
    QTest::newRow("refuses") << Manner::refuses << true << 60000;
    QTest::newRow("not on the bus") << Manner::answers << false << 60000;
    QTest::newRow("never answers") << Manner::neverAnswers << true << 300;
  }

  void theFolderOpensWhenTheFileManagerFails() {
    QFETCH(Manner, manner);
    QFETCH(bool, onTheBus);
    QFETCH(int, answerWithinMs);
    files.manner = manner;
    if (!onTheBus) QVERIFY(bus.connect(u"files"_s).unregisterService(show_in_files_test::service));
    askWithin(answerWithinMs);
    notices->showInFiles();
    QVERIFY(folders.opened.isEmpty());
    QTRY_COMPARE(folders.opened, QList<QUrl>{folder()});
    QCOMPARE(files.asked.size(), onTheBus ? 1 : 0);
  }

  // A notice closed while its request is out: the late answer finds nothing to act on.
  void anAnswerAfterTheNoticeIsGoneIsDropped() {
    files.manner = Manner::neverAnswers;
    askWithin(300);
    notices->showInFiles();
    QTRY_COMPARE(files.asked.size(), 1);
    notices.reset();
    QTest::qWait(600);
    QVERIFY(folders.opened.isEmpty());
  }
};

TESSALO_QT_TEST("show_in_files", ShowInFilesTest)
#include "show_in_files_test.moc"
