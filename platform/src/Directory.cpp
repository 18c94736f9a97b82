#include "Directory.h"

#include <fcntl.h>

#include "BootVolume.h"
#include "PathUtils.h"

BDirectory::BDirectory(const char* path) { SetTo(path); }

status_t BDirectory::SetTo(const char* path) {
  fd_.reset();
  path_.clear();
  std::string linuxPath;
  status_t status = ResolvePlatformPath(path, &linuxPath);
  if (status != B_OK) return status_ = status;
  // Only a place to name entries in: a path descriptor is all it takes.
  int fd = ::open(linuxPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return status_ = LastErrorStatus();
  fd_ = ShareDescriptor(fd);
  path_ = MakeAbsolute(linuxPath.c_str());
  return status_ = B_OK;
}
