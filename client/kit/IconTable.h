// The symbols the screens name, each drawn by one of our own SVG files. Only names in this table
// reach a resource: an unknown name draws nothing, and no name reaches a file.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tessalo::IconTable {

QStringList names();
// The resource path of the symbol, or empty for a name not in the table.
QString resource(QStringView name);

}  // namespace tessalo::IconTable
