/*
 * Keeps one pending errno fault per site and one read limit, set by the Inject functions and used
 * up by the Take functions. The state is global and unlocked.
 */
#include "FaultSeam.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

struct Fault {
  int errnoValue = 0;
  int remaining = 0;  // negative: every call
};

std::array<Fault, static_cast<size_t>(FaultSite::kCount)> gFaults;
size_t gShortRead = SIZE_MAX;

}  // namespace

void InjectFault(FaultSite site, int errnoValue, int count) {
  gFaults[static_cast<size_t>(site)] = Fault{errnoValue, count};
}

void ClearFaults() {
  gFaults.fill(Fault{});
  gShortRead = SIZE_MAX;
}

int TakeFault(FaultSite site) {
  Fault& fault = gFaults[static_cast<size_t>(site)];
  if (fault.remaining == 0) return 0;
  // A count of 2 yields the error twice, then 0; a negative count is not lowered and lasts until
  // replaced or cleared.
  if (fault.remaining > 0) --fault.remaining;
  return fault.errnoValue;
}

void InjectShortRead(size_t bytes) { gShortRead = bytes; }

size_t TakeShortRead() {
  const size_t limit = gShortRead;
  // The limit applies to one read; SIZE_MAX means none.
  gShortRead = SIZE_MAX;
  return limit;
}
