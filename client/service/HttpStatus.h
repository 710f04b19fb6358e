// An HTTP status as a sentence names it: the number and its standard reason phrase ("503 Service
// Unavailable"); the number alone for a status without one.
#pragma once

#include <QString>

namespace tessalo {

QString httpStatusText(int status);

}  // namespace tessalo
