/*
 * Points TZ at the system's zone file when it is unset.
 */
#include "LocalZone.h"

#include <cstdlib>

void ReadLocalZoneOnce() {
  if (std::getenv("TZ") == nullptr) setenv("TZ", ":/etc/localtime", 0);
}
