// Alone in its file: the update-test program links its own copy of this object, built with its own
// identity, and the library's copy is then never pulled in.
#include "Preferences.h"

namespace tessalo {

QString Preferences::applicationID() { return QStringLiteral(TESSALO_APP_ID); }

}  // namespace tessalo
