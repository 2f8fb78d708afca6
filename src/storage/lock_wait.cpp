/*
 * Converts a lock wait given in seconds to milliseconds, with negative seconds counted as none. It
 * meters the pauses one conflict may take against that limit, and words the give-up report in the
 * session's language.
 */
#include "storage/lock_wait.h"

#include <algorithm>

#include "startup/session.h"

namespace zem {

LockWait LockWaitOfSeconds(int64_t seconds) {
  return LockWait{std::max<int64_t>(seconds, 0) * 1000};
}

int LockWaitClock::NextPause(int wanted) {
  // Raising `wanted` to at least 1 means an unbounded wait never answers 0, the value callers take
  // as giving up.
  wanted = std::max(wanted, 1);
  if (!wait_.Bounded()) return wanted;
  const int64_t left = wait_.LimitMs - waited_;
  if (left <= 0) return 0;
  const int pause = static_cast<int>(std::min<int64_t>(wanted, left));
  waited_ += pause;
  return pause;
}

std::string LockedTooLongMessage(const std::string& name) {
  const std::string& language = Session().Language;
  if (language == "SPA") return "FICHERO BLOQUEADO POR OTRO PROCESO: " + name;
  if (language == "GLG") return "FICHEIRO BLOQUEADO POR OUTRO PROCESO: " + name;
  if (language == "OCI") return "FICH\xd4R BLOQUEJAT PER UN AUTE PROC\xd4S: " + name;
  return "FITXER BLOQUEJAT PER UN ALTRE PROC\x90S: " + name;
}

}  // namespace zem
