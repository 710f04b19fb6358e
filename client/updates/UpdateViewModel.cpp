/*
 * Turns an UpdateSession into what the update window's QML draws: headings, status and progress
 * lines, the notes as rich text, and the button rows, each worked out afresh from the session's
 * stage. Session signals other than notesChanged are forwarded as one changed signal. Notes
 * changes go through refreshNotes, which converts the page only when its bytes, encoding or base
 * address differ. Each button carries an action name, and press maps that name back to the
 * session's installed action.
 */
#include "UpdateViewModel.h"

#include "foundation/LocaleText.h"
#include "navigation/SettingsPane.h"
#include "updates/ReleaseNotes.h"

#include <QDesktopServices>
#include <QLocale>
#include <QTimeZone>

namespace tessalo {
namespace {

using Stage = UpdateSession::Stage;

QVariantMap button(const QString& title, const QString& kind, int width, const QString& key, const QString& action,
                   bool leading = false) {
  return {{QStringLiteral("title"), title}, {QStringLiteral("kind"), kind}, {QStringLiteral("width"), width},
          {QStringLiteral("key"), key}, {QStringLiteral("action"), action}, {QStringLiteral("leading"), leading}};
}

}  // namespace

UpdateViewModel::UpdateViewModel(QObject* parent) : QObject(parent) {}

void UpdateViewModel::setSession(UpdateSession* session) {
  if (session_ == session) return;
  // Disconnects from the old session first, so its signals stop reaching this view. The new
  // session's notes are then converted, and one change is announced.
  if (session_) session_->disconnect(this);
  session_ = session;
  if (session_) {
    for (auto signal : {&UpdateSession::stageChanged, &UpdateSession::offeredChanged, &UpdateSession::currentChanged,
                        &UpdateSession::releasedChanged, &UpdateSession::notesURLChanged,
                        &UpdateSession::notesFailedChanged, &UpdateSession::progressChanged,
                        &UpdateSession::informationalChanged, &UpdateSession::criticalChanged}) {
      connect(session_, signal, this, &UpdateViewModel::changed);
    }
    connect(session_, &UpdateSession::notesChanged, this, &UpdateViewModel::refreshNotes);
  }
  refreshNotes();
  emit changed();
}

void UpdateViewModel::refreshNotes() {
  const auto data = session_ ? session_->notesData() : std::nullopt;
  const QString encoding = session_ ? session_->notesEncoding().value_or(QString()) : QString();
  const QUrl base = session_ ? session_->notesBaseURL().value_or(QUrl()) : QUrl();
  // The same page keeps its text, so the reader's place in it stays; a base address or an
  // encoding that arrives after the bytes makes it again, so relative links become links.
  if (data && notesConverted_ && *data == notesBytes_ && encoding == notesEncoding_ && base == notesBase_) return;
  notesBytes_ = data.value_or(QByteArray());
  notesEncoding_ = encoding;
  notesBase_ = base;
  // Absent data is not marked as converted, so the next bytes to arrive always convert.
  notesConverted_ = data.has_value();
  notesText_ = data ? ReleaseNotes::richText(*data, encoding, base) : QString();
  emit notesTextChanged();
  emit changed();
}

// Adds "v" only when it is missing: "2.1" and "v2.1" both give "v2.1".
QString UpdateViewModel::withV(const QString& version) {
  return version.startsWith(u'v') ? version : u'v' + version;
}

QString UpdateViewModel::day(const QDateTime& date) {
  // The date is shown as a day only, read in the system time zone.
  return LocaleText::skeleton(date.toMSecsSinceEpoch(), QStringLiteral("yMMMd"), QTimeZone::systemTimeZone());
}

QString UpdateViewModel::kicker() const {
  if (!session_) return {};
  switch (session_->stage()) {
    case Stage::checking: return QStringLiteral("Checking for updates");
    // An informational item offers Learn More instead of Install, so its kicker avoids "Update
    // available".
    case Stage::found: return session_->informational() ? QStringLiteral("New version") : QStringLiteral("Update available");
    case Stage::downloading:
    case Stage::extracting:
    case Stage::installing: return QStringLiteral("Updating");
    case Stage::ready: return QStringLiteral("Ready to install");
    case Stage::upToDate: return QStringLiteral("Up to date");
    case Stage::failed: return QStringLiteral("Update stopped");
  }
  return {};
}

QString UpdateViewModel::title() const {
  if (!session_) return {};
  switch (session_->stage()) {
    case Stage::checking: return QStringLiteral("Looking for a newer Tessalo");
    case Stage::upToDate: return QStringLiteral("You have the newest Tessalo");
    case Stage::failed: return QStringLiteral("The update did not finish");
    // Every offer and progress stage is titled with the offered version.
    default: return QStringLiteral("Tessalo ") + withV(session_->offered());
  }
}

bool UpdateViewModel::showsVersions() const {
  // Without an offered version, the released and current lines stay empty in every stage.
  if (!session_ || session_->offered().isEmpty()) return false;
  switch (session_->stage()) {
    case Stage::found:
    case Stage::downloading:
    case Stage::extracting:
    case Stage::ready:
    case Stage::installing: return true;
    default: return false;
  }
}

QString UpdateViewModel::releasedLine() const {
  if (!showsVersions() || !session_->released()) return {};
  return QStringLiteral("Released ") + day(*session_->released());
}

QString UpdateViewModel::currentLine() const {
  return showsVersions() ? QStringLiteral("You have ") + withV(session_->current()) : QString();
}

QString UpdateViewModel::content() const {
  if (!session_) return QStringLiteral("status");
  switch (session_->stage()) {
    case Stage::found:
    case Stage::ready: return QStringLiteral("notes");
    case Stage::downloading:
    case Stage::extracting:
    case Stage::installing: return QStringLiteral("progress");
    default: return QStringLiteral("status");
  }
}

QString UpdateViewModel::statusText() const {
  if (!session_) return {};
  switch (session_->stage()) {
    case Stage::checking:
      return QStringLiteral("Asking ") + WebLinks::site().host() + QStringLiteral(" for a newer version.");
    case Stage::upToDate:
      return withV(session_->current()) +
             QStringLiteral(" is the newest version. Tessalo checks once a day while Check for updates automatically "
                            "is on, and About says when there is a new one.");
    case Stage::failed: return session_->failureText();
    default: return {};
  }
}

QString UpdateViewModel::untouchedLine() const {
  return session_ && session_->stage() == Stage::failed ? QStringLiteral("The version you have is untouched and keeps working.")
                                                        : QString();
}

QString UpdateViewModel::stageWord() const {
  if (!session_) return {};
  switch (session_->stage()) {
    case Stage::downloading: return QStringLiteral("Downloading");
    case Stage::extracting: return QStringLiteral("Unpacking");
    case Stage::installing: return QStringLiteral("Installing");
    default: return {};
  }
}

QString UpdateViewModel::progressLine() const {
  if (!session_) return {};
  const QLocale locale = LocaleText::userLocale();
  switch (session_->stage()) {
    case Stage::extracting: return QStringLiteral("Checking the signature and unpacking.");
    case Stage::downloading: {
      // Sizes as a file manager gives them for downloads: decimal units, one decimal.
      const auto size = [&locale](quint64 bytes) {
        return locale.formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat);
      };
      QString line = size(session_->received());
      // Without a known length, the line is the received size alone.
      if (session_->expected() != 0) line += QStringLiteral(" of ") + size(session_->expected());
      return line;
    }
    // Ready and installing both use this line, naming the offered version.
    default: return QStringLiteral("Tessalo closes and opens again as ") + withV(session_->offered()) + u'.';
  }
}

// -1 means no known share, since QML receives a plain number.
double UpdateViewModel::fraction() const { return session_ ? session_->fraction().value_or(-1) : -1; }

bool UpdateViewModel::showsProgress() const {
  // Checking draws status content but still shows a progress indicator, with a fraction of -1.
  return content() == u"progress" || (session_ && session_->stage() == Stage::checking);
}

bool UpdateViewModel::showsNotesLink() const { return session_ && session_->notesURL().has_value(); }

QString UpdateViewModel::notesURL() const { return session_ ? session_->notesURLValue().toString() : QString(); }

bool UpdateViewModel::hasNotes() const { return session_ && session_->notesData().has_value(); }

QString UpdateViewModel::notesPlaceholder() const {
  // "Loading" shows only while a notes address exists and has not failed. With no address, no
  // notes will arrive, so the did-not-load text shows.
  if (!session_ || session_->notesFailed() || !session_->notesURL()) {
    return QStringLiteral("The notes for this version did not load here.");
  }
  return QStringLiteral("Loading the notes…");
}

QVariantList UpdateViewModel::buttons() const {
  if (!session_) return {};
  const QString cancel = QStringLiteral("cancel");
  const QString primary = QStringLiteral("primary");
  const QString secondary = QStringLiteral("secondary");
  switch (session_->stage()) {
    case Stage::checking:
    case Stage::downloading: return {button(QStringLiteral("Cancel"), secondary, 188, cancel, QStringLiteral("cancel"))};
    case Stage::found: {
      QVariantList row;
      // A critical update cannot be skipped. When Skip is offered, it is the only button on the
      // leading side.
      if (!session_->critical()) {
        row.append(button(QStringLiteral("Skip This Version"), QStringLiteral("quiet"), 164, {}, QStringLiteral("skip"), true));
      }
      row.append(button(QStringLiteral("Remind Me Later"), secondary, 164, cancel, QStringLiteral("later")));
      // An informational item opens its link instead of installing.
      row.append(session_->informational()
                     ? button(QStringLiteral("Learn More"), primary, 164, QStringLiteral("default"), QStringLiteral("learnMore"))
                     : button(QStringLiteral("Install"), primary, 164, QStringLiteral("default"), QStringLiteral("install")));
      return row;
    }
    case Stage::ready:
      return {button(QStringLiteral("Remind Me Later"), secondary, 188, cancel, QStringLiteral("later")),
              button(QStringLiteral("Install and Relaunch"), primary, 188, QStringLiteral("default"), QStringLiteral("install"))};
    case Stage::upToDate: return {button(QStringLiteral("OK"), primary, 188, QStringLiteral("default"), QStringLiteral("close"))};
    case Stage::failed:
      return {button(QStringLiteral("Close"), secondary, 188, cancel, QStringLiteral("close")),
              button(QStringLiteral("Try Again"), primary, 188, QStringLiteral("default"), QStringLiteral("retry"))};
    case Stage::extracting:
    // No buttons while unpacking or installing, matching requestClose, which ignores those stages.
    case Stage::installing: return {};
  }
  return {};
}

QVariantList UpdateViewModel::side(bool leading) const {
  QVariantList kept;
  for (const QVariant& item : buttons()) {
    // Splits a row by its leading flag. For a found update that is not critical, Skip goes to the
    // leading side, and Later and Install go to the trailing side.
    if (item.toMap().value(QStringLiteral("leading")).toBool() == leading) kept.append(item);
  }
  return kept;
}

QString UpdateViewModel::footerText() const {
  if (!session_) return {};
  if (session_->stage() == Stage::extracting) return QStringLiteral("Unpacking…");
  if (session_->stage() == Stage::installing) return QStringLiteral("Relaunching…");
  return {};
}

void UpdateViewModel::press(const QString& action) {
  if (!session_) return;
  // The names match the action strings that buttons gives out; an unknown name does nothing.
  const std::pair<const char*, UpdateSession::Action UpdateSession::*> actions[] = {
      {"install", &UpdateSession::onInstall}, {"later", &UpdateSession::onLater}, {"skip", &UpdateSession::onSkip},
      {"cancel", &UpdateSession::onCancel},   {"close", &UpdateSession::onClose}, {"retry", &UpdateSession::onRetry},
      {"learnMore", &UpdateSession::onLearnMore}};
  for (const auto& [name, member] : actions) {
    if (action == QLatin1String(name)) {
      const UpdateSession::Action call = session_->*member;  // the action may replace itself
      if (call) call();
      return;
    }
  }
}

void UpdateViewModel::requestClose() {
  if (session_) session_->requestClose();
}

void UpdateViewModel::openLink(const QString& link) {
  const QUrl url(link);
  // A link from the notes opens outside only when ReleaseNotes::opensOutside accepts it; any other
  // link is ignored.
  if (ReleaseNotes::opensOutside(url)) QDesktopServices::openUrl(url);
}

}  // namespace tessalo
