/*
 * Turns a settings pane and whether the store is signed in into that pane's help paragraphs,
 * written as fixed sentences in the settings text markup. In that markup, key names sit in double
 * brackets and links to other panes are written as [label](url). Only the Sync and Account panes
 * read signedIn; the others give the same paragraphs either way. The service's host is inserted at
 * call time from the site address, so the text follows whatever host the build defines.
 */
#include "PaneHelp.h"

namespace tessalo::PaneHelp {
namespace {

// Builds a markup link "[label](url)" to another pane, with the pane's application URL written in
// its fully encoded form.
QString linkTo(const QString& label, SettingsPane pane) {
  return u'[' + label + QStringLiteral("](") + AppLink::to(pane).toString(QUrl::FullyEncoded) + u')';
}

// The bare host name of the service's site, read afresh on each call; every paragraph that names
// the service uses it instead of a fixed name.
QString host() { return WebLinks::site().host(); }

}  // namespace

// Each case returns its paragraphs in display order, and the lists are rebuilt on every call, so
// the host and the links are current.
QStringList lines(SettingsPane pane, bool signedIn) {
  switch (pane) {
    case SettingsPane::general:
      return {
          QStringLiteral("Match Computer, Light, or Dark changes every Tessalo window, sheet, and menu at once. "
                         "Match Computer follows the computer when it changes on its own at night."),
          QStringLiteral("Remember where the main window goes keeps it where you left it, on each display. "
                         "Off, it opens in the middle every time."),
          QStringLiteral("Double-click a window's empty top strip to put just that one back in the middle. "
                         "Put Back does it for every window."),
          QStringLiteral("[[⌘,]] opens Settings from anywhere in Tessalo, and [[Esc]] closes it."),
      };
    // The last Scheduling paragraph, about the server keeping one schedule, is shown whether
    // signed in or not, and it links on to Sync.
    case SettingsPane::scheduling:
      return {
          QStringLiteral("Target retention is how often you want to remember a card when it comes up. At 90%, about "
                         "one review in ten is a card you had forgotten; higher means more reviews."),
          QStringLiteral("Type a number from 70 to 98 and press [[Return]], or click away: it saves as soon as you "
                         "leave the field."),
          QStringLiteral("Once there are about 400 reviews, FSRS is fitted to your own history, and Fit Now fits it "
                         "again whenever you like."),
          QStringLiteral("Signed in, the server keeps one schedule for every device, so retention and fitting are set "
                         "in Settings on ") +
              host() + QStringLiteral(". ") + linkTo(QStringLiteral("Sync"), SettingsPane::sync) +
              QStringLiteral(" says how answers get there."),
      };
    case SettingsPane::sync:
      // Signed in: four paragraphs on how answers travel, ending with a link to Account for
      // signing out.
      if (signedIn) {
        return {
            QStringLiteral("Every answer you give on this computer goes to your account when there is a connection, "
                           "and anything studied elsewhere comes back. Study offline as long as you like: nothing is "
                           "lost."),
            QStringLiteral("Sync Now sends and fetches right away. [[⌘R]] does the same from anywhere in Tessalo."),
            QStringLiteral("Nothing is replaced: two devices that both studied offline both keep every answer, because "
                           "answers are added together, not chosen between."),
            QStringLiteral("Signing out on ") + linkTo(QStringLiteral("Account"), SettingsPane::account) +
                QStringLiteral(" turns syncing off; this computer keeps its collection."),
        };
      }
      // Signed out: three paragraphs, the second linking to Account to sign in and naming the
      // host.
      return {
          QStringLiteral("Off, the collection stays on this computer and nothing leaves it."),
          QStringLiteral("Signing in on ") + linkTo(QStringLiteral("Account"), SettingsPane::account) +
              QStringLiteral(" turns syncing on: every answer then goes to your account and comes back on your other "
                             "devices and ") +
              host() + u'.',
          QStringLiteral("Nothing is replaced when it does: answers are added together, not chosen between."),
      };
    case SettingsPane::account:
      // Signed in, the Account help is the single paragraph on signing out; signed out, it is two
      // paragraphs on signing in.
      if (signedIn) {
        return {
            QStringLiteral("Sign Out… asks first, then forgets this computer's sign-in on the server too, so a copy of "
                           "it would stop working. This computer keeps studying from its own collection."),
        };
      }
      return {
          QStringLiteral("Sign In… asks for your ") + host() +
              QStringLiteral(" email and password, and brings the decks and cards made on this computer along."),
          QStringLiteral("This computer keeps its own collection either way, signed in or not."),
      };
    // About does not depend on signedIn; its second paragraph names the host that Check Now asks.
    case SettingsPane::about:
      return {
          QStringLiteral("The version, build, and commit say exactly which copy this is, which is the first thing "
                         "support asks."),
          QStringLiteral("Check Now asks ") + host() +
              QStringLiteral(" for a newer version and answers right here. Install opens Tessalo's update window with "
                             "what is new; Tessalo then relaunches as the new version."),
          QStringLiteral("Download and install automatically is on unless you turn it off: Tessalo fetches each update "
                         "in the background and installs it the next time you quit. Turn it off, and About offers "
                         "each update for you to install."),
          QStringLiteral("Export… writes every deck, card, and answer, with the pictures, as one file that opens in "
                         "Anki, then asks where to save it. [[⇧⌘E]] does the same from anywhere in Tessalo, and a "
                         "deck's own export is on its page, under More."),
          QStringLiteral("Show in Files opens the folder with your collection selected: your decks, cards, and every "
                         "answer, as a file you can read."),
      };
  }
  // Reached only for a value outside the five enumerators, which then gets no paragraphs.
  return {};
}

}  // namespace tessalo::PaneHelp
