// Error sentences inside other sentences, and files named in them as a person reads them.
#pragma once

#include <QString>

namespace tessalo {

// An error's sentence as the cause inside another's parentheses: a sentence that only wraps its
// own cause ("The data could not be read (not JSON: … at byte 11).") gives that cause, so nothing
// is said twice; any other loses its closing full stop, so none sits inside the brackets.
QString causeOf(const QString& sentence);

// An error's own sentence where it goes on after another's opening and a colon ("Your answers are
// not being saved: the file …"): its first letter in lower case, unless its first word is a name
// or an acronym ("Tessalo", "HTTP", "IPv6"), which keeps its capital.
QString continuing(const QString& sentence);

// A path as a person reads it, the home folder written as "~".
QString homeAbbreviated(const QString& path);

// "The file collection.json could not be written (it is a folder)." The file is named by its
// name, the folder it lies in being the application's; the system's reason follows in lower case,
// or "it is a folder" when a folder stands where the file should be.
QString fileFailure(const QString& path, const QString& verb, const QString& systemReason);

}  // namespace tessalo
