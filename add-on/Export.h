// SPDX-License-Identifier: MIT
// The add-on image shows the file manager one symbol; everything else is
// built hidden.
#ifndef ADDON_EXPORT_H
#define ADDON_EXPORT_H

#define ADDON_EXPORT __attribute__((visibility("default")))

#endif  // ADDON_EXPORT_H
