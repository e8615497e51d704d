#include "OpenFileLimit.h"

#include <sys/resource.h>

#include <climits>

namespace vesk {

bool raiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur == limit.rlim_max) return true;
  limit.rlim_cur = limit.rlim_max;
#ifdef __APPLE__
  // macOS reports an unlimited hard limit but refuses a soft limit above OPEN_MAX.
  if (limit.rlim_cur > OPEN_MAX) limit.rlim_cur = OPEN_MAX;
#endif
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace vesk
