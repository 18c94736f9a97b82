// SPDX-License-Identifier: MIT
// Messages kept because they once upset a conversion, or because they
// stress every stage at once: each is converted as the fuzzer converts
// its inputs, the same file selected twice into an empty inbox, and must
// end as the inbox messages the fuzzer's model works out from its bytes,
// or with a clear failure line.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/ExpectedMail.h"
#include "fuzz/InboxCheck.h"
#include "tests/support/Folders.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kKeptInputs = TEST_DATA_DIR "/fuzz-regressions";
const int kCopies = 2;

// The lines with which a conversion that leaves no inbox file says why.
const char* const kFailureLines[] = {
    "Getting size goofed\n", "File too large to convert", "Not enough memory to read the file",
    "Could not read file\n", "Could not open file\n",     "Could not write file\n",
};

class FuzzRegressionTest : public TempFolderTest {};

TEST_F(FuzzRegressionTest, EveryKeptInputEndsAsTheModelExpectsOrWithAFailureLine) {
  // The kept inputs come from runs in UTC; their times must not depend on
  // the machine's zone.
  ScopedTimeZone zone("Asia/Kolkata");
  const std::vector<std::string> inputs = FolderEntries(kKeptInputs);
  ASSERT_FALSE(inputs.empty()) << "no kept inputs in " << kKeptInputs;
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const std::string bytes = ReadFile(kKeptInputs + "/" + input);
    const std::string source = WriteFile("message.eml", bytes);
    const FileSnapshot before = SnapshotOf(source);
    const std::string trace = ConvertFiles(std::vector<std::string>(kCopies, source));

    ASSERT_GE(trace.size(), 17u);
    EXPECT_EQ(trace.compare(0, 8, "Started\n"), 0);
    EXPECT_EQ(trace.compare(trace.size() - 9, 9, "Finished\n"), 0);
    EXPECT_TRUE(SnapshotOf(source) == before) << "the source changed";
    size_t failures = 0;
    for (const char* line : kFailureLines) failures += CountOf(trace, line);
    const size_t files = FolderEntries(Inbox()).size();
    EXPECT_EQ(files + failures, static_cast<size_t>(kCopies)) << trace;
    const ExpectedMail mail =
        ExpectMail(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(CheckInbox(Inbox(), mail, static_cast<int>(files)), "");

    // The next input starts from an empty inbox again.
    EmptyFolder(Inbox());
  }
}

}  // namespace
