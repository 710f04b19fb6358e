// A study session's next step, asked of the engine afresh after every answer.
#include "Store.h"

namespace tessalo {

std::optional<SessionStep> Store::sessionNext(const std::vector<StudyCard>& first,
                                              const std::vector<SessionAnswer>& answers, qint64 startedMs) const {
  const Engine* current = engine();
  if (!current) return std::nullopt;
  return current->sessionNext(first, answers, startedMs);
}

}  // namespace tessalo
