// Error sentences carried inside other sentences: one that goes on after an opening and a colon
// starts in lower case unless it opens with a name, and paths read with the home folder as "~".
#include "foundation/ErrorText.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tessalo {
namespace error_text_test {

// One row: a sentence as it stands, and the form it must take when it goes on after an opening and
// a colon.
struct Continued {
  const char* name;
  QString sentence;
  QString continued;
};

// Only the first letter changes, and only when the first word is an ordinary word: "A" and
// "Ankles" are lowered. All-capital, mixed-case, digit-bearing and slashed words such as "HTTP",
// "IPv6", "Ed25519" and "I/O" stay, as do "Tessalo", "Anki" and "Linux", even with a possessive or
// a comma after them. Text that does not start with a letter is unchanged.
const Continued continuedSentences[] = {
    {"SentenceOfWords", QStringLiteral("The server closed the connection."), QStringLiteral("the server closed the connection.")},
    {"Possessive", QStringLiteral("That file's collection has no col table."), QStringLiteral("that file's collection has no col table.")},
    {"OneLetterWord", QStringLiteral("A secure connection could not be made."), QStringLiteral("a secure connection could not be made.")},
    {"SystemPhrase", QStringLiteral("No space left on device"), QStringLiteral("no space left on device")},
    {"OneWord", QStringLiteral("Unknown"), QStringLiteral("unknown")},
    {"AlreadyLowerCase", QStringLiteral("this device's sign-in could not be read."), QStringLiteral("this device's sign-in could not be read.")},
    {"Acronym", QStringLiteral("HTTP 503 came back."), QStringLiteral("HTTP 503 came back.")},
    {"AcronymWithLowerCase", QStringLiteral("IPv6 is not reachable."), QStringLiteral("IPv6 is not reachable.")},
    {"MixedCaseName", QStringLiteral("SQLite refused the file."), QStringLiteral("SQLite refused the file.")},
    {"NameWithDigits", QStringLiteral("Ed25519 signature is wrong."), QStringLiteral("Ed25519 signature is wrong.")},
    {"Slash", QStringLiteral("I/O error"), QStringLiteral("I/O error")},
    {"ApplicationName", QStringLiteral("Tessalo signs in only over https."), QStringLiteral("Tessalo signs in only over https.")},
    {"NameInPossessive", QStringLiteral("Anki's package is damaged."), QStringLiteral("Anki's package is damaged.")},
    {"NameFollowedByComma", QStringLiteral("Linux, the system, said no."), QStringLiteral("Linux, the system, said no.")},
    {"WordThatStartsLikeAName", QStringLiteral("Ankles are not a file."), QStringLiteral("ankles are not a file.")},
    {"NotALetter", QStringLiteral("503 Service Unavailable"), QStringLiteral("503 Service Unavailable")},
    {"Empty", QString(), QString()},
};

// SCOPED_TRACE labels any failure with the row's name, since the loop runs every row inside one
// test.
TEST(ErrorText, ContinuingSentenceStartsLowerUnlessANameOpensIt) {
  for (const Continued& row : continuedSentences) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(continuing(row.sentence), row.continued);
  }
}

// The expected values are built on the running account's QDir::homePath, so they follow wherever
// the tests run.
TEST(ErrorText, HomeFolderReadsAsTilde) {
  const QString home = QDir::homePath();
  EXPECT_EQ(homeAbbreviated(home + QStringLiteral("/.local/share/Tessalo")), QStringLiteral("~/.local/share/Tessalo"));
  // The home folder itself becomes a bare "~", with no slash.
  EXPECT_EQ(homeAbbreviated(home), QStringLiteral("~"));
  // A folder whose name only begins with the home folder's is another folder.
  EXPECT_EQ(homeAbbreviated(home + QStringLiteral("other/x")), home + QStringLiteral("other/x"));
  // A path outside the home folder comes back unchanged.
  EXPECT_EQ(homeAbbreviated(QStringLiteral("/srv/data")), QStringLiteral("/srv/data"));
}

}  // namespace error_text_test
}  // namespace tessalo
