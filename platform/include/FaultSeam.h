// A seam for tests: makes chosen platform calls fail as a full disk or a
// failing device would, where the machine cannot stage the real fault.
#ifndef PLATFORM_FAULT_SEAM_H
#define PLATFORM_FAULT_SEAM_H

#include <cstddef>

enum class FaultSite {
  kAttributeWrite,  // storing an extended attribute
  kSidecarWrite,    // storing an attribute in the sidecar folder
  kFileWrite,       // writing a file's contents
  kFileRead,        // reading a file's contents
  kEntryCheck,      // BEntry::Exists reports a present entry absent, as if
                    // another process made it just after the check
  kCount
};

// The next `count` calls at `site` fail with `errnoValue` (every call
// while `count` is negative). A later call for the same site replaces it.
void InjectFault(FaultSite site, int errnoValue, int count = 1);
void ClearFaults();
// The errno value a call at `site` must fail with now, or 0.
int TakeFault(FaultSite site);

// The next read of a file's contents delivers at most `bytes` bytes, as if
// the file had shrunk to that size since it was measured.
void InjectShortRead(size_t bytes);
// The limit for this read, taken once; SIZE_MAX when none is set.
size_t TakeShortRead();

#endif  // PLATFORM_FAULT_SEAM_H
