// SPDX-License-Identifier: MIT
#include "platform/src/NodeAttributeStore.h"

#include <algorithm>
#include <cerrno>

namespace {

// The answers with which a file system says it cannot hold this value as
// an extended attribute, so that it belongs in the sidecar.
bool BelongsInSidecar(status_t status) {
  return status == B_DEVICE_FULL || status == StatusFromErrno(E2BIG) ||
         status == StatusFromErrno(ERANGE) || status == B_NOT_SUPPORTED;
}

// The answers with which reading an extended attribute says it is not
// there, or could never have been.
bool MayBeInSidecar(status_t status) {
  return status == B_ENTRY_NOT_FOUND || status == B_NOT_SUPPORTED || status == B_NAME_TOO_LONG ||
         status == StatusFromErrno(ERANGE);
}

bool IsAbsent(status_t status) { return status == B_ENTRY_NOT_FOUND || status == B_NOT_SUPPORTED; }

}  // namespace

status_t NodeAttributeStore::Write(const char* name, const char* stored, size_t size) {
  status_t status = xattrs_.Write(name, stored, size);
  if (status == B_OK) {
    if (!sidecar_.MayHold()) return B_OK;
    status = sidecar_.Remove(name);
    return status == B_ENTRY_NOT_FOUND ? B_OK : status;
  }
  if (!BelongsInSidecar(status)) return status;
  status = sidecar_.Write(name, stored, size);
  if (status != B_OK) return status;
  // An older, smaller value may still stand as an extended attribute, and
  // reading looks there first.
  status = xattrs_.Remove(name);
  return IsAbsent(status) ? B_OK : status;
}

status_t NodeAttributeStore::Read(const char* name, std::string* stored) {
  const status_t status = xattrs_.Read(name, stored);
  return MayBeInSidecar(status) ? sidecar_.Read(name, stored) : status;
}

status_t NodeAttributeStore::Remove(const char* name) {
  const status_t fromXattrs = xattrs_.Remove(name);
  if (!IsAbsent(fromXattrs) && fromXattrs != B_OK) return fromXattrs;
  const status_t fromSidecar = sidecar_.Remove(name);
  if (!IsAbsent(fromSidecar) && fromSidecar != B_OK) return fromSidecar;
  return fromXattrs == B_OK || fromSidecar == B_OK ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t NodeAttributeStore::List(std::vector<std::string>* names) {
  const size_t start = names->size();
  status_t status = xattrs_.List(names);
  if (status != B_OK) return status;
  std::vector<std::string> sidecar;
  status = sidecar_.List(&sidecar);
  if (status != B_OK) return status;
  const auto xattrsBegin = static_cast<std::ptrdiff_t>(start);
  const auto xattrsEnd = static_cast<std::ptrdiff_t>(names->size());
  for (std::string& name : sidecar) {
    if (std::find(names->begin() + xattrsBegin, names->begin() + xattrsEnd, name) ==
        names->begin() + xattrsEnd)
      names->push_back(std::move(name));
  }
  return B_OK;
}

status_t NodeAttributeStore::Forget() {
  const status_t status = xattrs_.Forget();
  if (status != B_OK) return status;
  return sidecar_.Forget();
}
