// SPDX-License-Identifier: MIT
// Helpers shared by the tests, each header by what it helps with; this one
// brings them all in: the fixture with a folder of its own
// (TempFolderTest.h), the converter run in this process (Converting.h),
// files looked at from outside the platform layer (FileChecks.h), the
// programs run (Programs.h) and file systems mounted (Mounts.h).
#ifndef TESTS_TEST_SUPPORT_H
#define TESTS_TEST_SUPPORT_H

#include "tests/support/Converting.h"
#include "tests/support/FileChecks.h"
#include "tests/support/Mounts.h"
#include "tests/support/Programs.h"
#include "tests/support/TempFolderTest.h"

#endif  // TESTS_TEST_SUPPORT_H
