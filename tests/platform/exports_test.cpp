// SPDX-License-Identifier: MIT
// What the shipped platform library exports: its classes and hooks, and
// not the seam through which the tests put a faulty file system in front
// of its calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

TEST(PlatformLibraryTest, ExportsItsClassesAndNotTheTestSeam) {
  if (::access("/usr/bin/nm", X_OK) != 0) GTEST_SKIP() << "nm is not installed";
  const std::string library = std::string(PROGRAMS_DIR) + "/lib/libinbox-platform.so";
  const ProgramResult run =
      RunProgram({"/usr/bin/nm", "-D", "--defined-only", "--demangle", library});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("BFile::Read(void*, unsigned long)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("CurrentFileSystem()"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("UseFileSystem"), std::string::npos) << run.out;
}

}  // namespace
