#pragma once

// Marks on the way to the first frame, for finding where start-up time goes. They go to the
// "tivolan.app.startup.timing" category (off unless enabled) as "<step> at <ms since the epoch>", so
// the start-up bench can line them up with the moment it started the process.
namespace StartupTiming {

void mark(const char* step);

}  // namespace StartupTiming
