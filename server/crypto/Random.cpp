/*
 * Fills a buffer with kernel random bytes, looping until it is full.
 */
#include "crypto/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace vesk::crypto {

Error RandomBytes(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error::fromCode(std::error_code(errno, std::generic_category()));
    }
    // getrandom may return fewer bytes than asked, so the next pass continues after them.
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace vesk::crypto
