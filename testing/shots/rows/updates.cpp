// The update window in each stage of a conversation, with short and long release notes.
#include "ShotRow.h"

#include "updates/UpdateSession.h"

namespace updates_rows {

using tessalo::UpdateSession;
using tessalo::shots::ShotScene;
using Stage = UpdateSession::Stage;

// Short release notes for the found, downloading, ready and installing rows: one section with two
// items and a closing paragraph.
const QByteArray shortNotes =
    "<html><body><h1>Tessalo</h1><h2>2.0</h2><h3>Study</h3><ul><li>Cloze cards show their hint while you think.</li>"
    "<li>Rounds end with a short summary.</li></ul><p>Thanks to everyone who wrote in. "
    "<a href=\"https://tessalo.app/support\">Tell us</a> what you would like next.</p></body></html>";

// Five sections of four items each, 20 list items in all, so the notes run past the window in the
// found-long and extracting rows.
QByteArray longNotes() {
  QByteArray page = "<html><body><h1>Tessalo</h1><h2>2.0</h2>";
  const char* sections[] = {"Study", "Decks", "Sync", "Pictures", "Fixes"};
  for (const char* section : sections) {
    page += QByteArray("<h3>") + section + "</h3><ul>";
    for (int i = 1; i <= 4; ++i) {
      page += "<li>A change to " + QByteArray(section).toLower() + " that reads well in a list, number " +
              QByteArray::number(i) + ".</li>";
    }
    page += "</ul>";
  }
  return page + "<p>That is all for this version.</p></body></html>";
}

// Each row builds its own session, owned by the scene's owner. Version "1.4" is passed to the
// constructor, and the session is handed to the view as "session". Whatever fill adds comes after
// these shared values, and a row without fill, such as found-loading, has a notes URL but no notes
// data.
std::function<void(ShotScene&)> stage(Stage stage, std::function<void(UpdateSession&)> fill = {}) {
  return [stage, fill](ShotScene& scene) {
    auto* session = new UpdateSession(QStringLiteral("1.4"), scene.owner);
    // setStage takes the stage and a message. Every row passes this same text, whichever stage it
    // sets.
    session->setStage(stage, QStringLiteral("The download did not pass Tessalo's signature check, so nothing was "
                                            "installed. Press Try Again to download it fresh."));
    session->setOffered(QStringLiteral("2.0"));
    session->setReleased(QDateTime(QDate(2026, 2, 24), QTime(10, 0), Qt::UTC));
    session->setNotesURL(QUrl(QStringLiteral("https://tessalo.app/release-notes/Tessalo-2.0.html")));
    if (fill) fill(*session);
    scene.properties.insert(QStringLiteral("session"), QVariant::fromValue(session));
  };
}

void withShortNotes(UpdateSession& session) { session.setNotesData(shortNotes); }
void withLongNotes(UpdateSession& session) { session.setNotesData(longNotes()); }

const char* const view = "qrc:/Tessalo/updates/UpdateView.qml";

const tessalo::shots::ShotRegistrar rows{{
    {.screen = "update", .state = "checking", .fixture = "empty", .qml = view, .setup = stage(Stage::checking)},
    {.screen = "update", .state = "found", .fixture = "empty", .qml = view, .setup = stage(Stage::found, withShortNotes)},
    {.screen = "update", .state = "found-long", .fixture = "empty", .qml = view,
     .setup = stage(Stage::found, withLongNotes)},
    {.screen = "update", .state = "found-loading", .fixture = "empty", .qml = view, .setup = stage(Stage::found)},
    {.screen = "update", .state = "downloading", .fixture = "empty", .qml = view,
     .setup = stage(Stage::downloading,
                    [](UpdateSession& session) {
                      withShortNotes(session);
                      // 19.8 million of 48.5 million bytes received, which is about 41 percent of
                      // the download.
                      session.setExpected(48'500'000);
                      session.setReceived(19'800'000);
                    })},
    {.screen = "update", .state = "extracting", .fixture = "empty", .qml = view,
     .setup = stage(Stage::extracting,
                    [](UpdateSession& session) {
                      withLongNotes(session);
                      // Extraction is set to 0.6 while the long notes are shown, so the progress
                      // and the scrolling notes appear in the same shot.
                      session.setExtraction(0.6);
                    })},
    {.screen = "update", .state = "ready", .fixture = "empty", .qml = view, .setup = stage(Stage::ready, withShortNotes)},
    {.screen = "update", .state = "installing", .fixture = "empty", .qml = view,
     .setup = stage(Stage::installing, withShortNotes)},
    {.screen = "update", .state = "up-to-date", .fixture = "empty", .qml = view, .setup = stage(Stage::upToDate)},
    {.screen = "update", .state = "failed", .fixture = "empty", .qml = view, .setup = stage(Stage::failed)},
}};

}  // namespace updates_rows
