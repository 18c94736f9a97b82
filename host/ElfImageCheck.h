// SPDX-License-Identifier: MIT
// The check an add-on image passes before it is loaded: the dynamic
// loader maps what the headers describe, and a file cut short dies of
// SIGBUS on first touch instead of failing, so a file that is not a whole
// shared object for this machine is refused first.
#ifndef HOST_ELF_IMAGE_CHECK_H
#define HOST_ELF_IMAGE_CHECK_H

#include <string>

#include "common/Done.h"

// Done when the file at `path` is a regular file holding an ELF shared
// object of this machine's class, byte order and architecture, whose
// header tables and segments all lie within the file, whose loaded
// segments come in the order of their addresses and of their places in
// the file without overlapping, each at least as large in memory as in
// the file, within the address space, and taken whole from the file when
// it holds code, whose dynamic section and read-only part after
// relocation lie among what they load, whose alignments are powers of
// two, and whose entry process_refs, where its dynamic symbols name it, is
// a function (calling data would crash the host); otherwise why not
// (naming `path`). The loader trusts all of this: a header that lies makes
// it map one segment over another, or crash, instead of failing.
Done CheckAddonImageFile(const std::string& path);

#endif  // HOST_ELF_IMAGE_CHECK_H
