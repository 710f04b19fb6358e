// Rendering many rows at once, in several processes, and checking what they drew.
//
// A folder of shots holds NAME.png for every picture (NAME-dark.png for the dark one), and beside
// them what the checks read: .manifests/*.tsv (one line a picture: name, row, appearance, size
// and the SHA-256 of its PNG), .items/NAME.txt (the screen's items without colours) and, for a
// picture that came out differently the second time, .again/NAME.png.
#pragma once

#include <QString>
#include <QStringList>

namespace tessalo::shots {

// Draws the rows of the given rows files (every row when none is given), light and dark, twice
// over: a second time in the reverse order, so that each picture is drawn after other pictures
// and mostly by another process than the first time. `jobs` processes share the work.
int renderAll(const QString& folder, const QStringList& files, int jobs);

// One of those processes: reads "pass, row, appearance" lines on its input, draws each and
// answers with one "shot" line on its output.
int renderWork(const QString& folder);

// Checks a folder: every row drawn light and dark, at its size and not flat; light and dark with
// the same items; no two rows with the same picture unless one says why (`ShotRow::alike`).
int checkAll(const QString& folder);

}  // namespace tessalo::shots
