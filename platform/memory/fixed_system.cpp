/*
 * Formats a LocalDateTime as year/month/day, adding hour:mm:ss unless the time is exactly
 * midnight.
 */
#include "platform/memory/fixed_system.h"

#include <cstdio>

namespace tarnwick {

std::string formatGeneralDateTime(const LocalDateTime& t) {
  char buf[64];
  if (t.hour == 0 && t.minute == 0 && t.second == 0) {
    std::snprintf(buf, sizeof buf, "%d/%d/%d", t.year, t.month, t.day);
  } else {
    std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
  }
  return buf;
}

}  // namespace tarnwick
