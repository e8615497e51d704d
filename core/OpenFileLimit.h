#pragma once
// The process's descriptor limit. Every tunnelled connection holds two descriptors, so the
// usual soft limit of 1,024 is reached by a browser with a few hundred connections open.

namespace vesk {

// Raises the soft limit on open descriptors to the hard limit; false when the system refused.
bool raiseOpenFileLimit();

}  // namespace vesk
