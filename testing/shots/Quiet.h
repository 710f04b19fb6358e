// What the shots put in place of the machine's sound: speech that never reaches an engine, a
// player that plays nothing, and one fixed list of voices, so that a shot is the same on a
// machine with a speech engine and without one, and a process that draws many screens opens no
// sound server.
#pragma once

#include "speech/SpeechLanguage.h"

namespace tessalo::shots {

// The voices every row sees, in the order an engine would list them.
const SpeechVoices& shotVoices();

// Installs the silent speech, the silent player and the voices for every later screen.
void quietSpeech();

}  // namespace tessalo::shots
