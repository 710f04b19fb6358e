/*
 * Both readings do nothing with their arguments; overriding classes supply the sound.
 */
#include "SideSpeaker.h"

namespace tessalo {

void SideSpeaker::speak(const QString&, const std::optional<QString>&, const QString&) {}

void SideSpeaker::speakWord(const QUrl&, const QString&, const QString&, const std::optional<QString>&,
                            const QString&) {}

}  // namespace tessalo
