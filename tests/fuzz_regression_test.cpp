// Messages kept because they once upset a conversion, or because they
// stress every stage at once: each is converted as the fuzzer converts
// its inputs, the same file selected twice into an empty inbox, and must
// end as complete inbox messages or with a clear failure line.
#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Directory.h"
#include "Entry.h"
#include "Message.h"
#include "Node.h"
#include "NodeInfo.h"
#include "SidecarLayout.h"
#include "TestSupport.h"

namespace {

const std::string kKeptInputs = TEST_DATA_DIR "/fuzz-regressions";
const int kCopies = 2;

// The lines with which a conversion that leaves no inbox file says why.
const char* const kFailureLines[] = {
    "Getting size goofed\n", "File too large to convert", "Not enough memory to read the file",
    "Could not read file\n", "Could not open file\n",     "Could not write file\n",
};

std::vector<std::string> EntriesOf(const std::string& folder, bool withHidden) {
  std::vector<std::string> names;
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (struct dirent* item = ::readdir(listing)) {
      const std::string name = item->d_name;
      if (name == "." || name == ".." || name == kSidecarFolderName) continue;
      if (withHidden || name[0] != '.') names.push_back(name);
    }
    ::closedir(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::string Attribute(BNode& node, const char* name, type_code expectedType) {
  type_code type = 0;
  std::string value;
  EXPECT_EQ(node.ReadAttrValue(name, &type, &value), B_OK) << name;
  EXPECT_EQ(type, expectedType) << name;
  return value;
}

int32_t Int32Of(const std::string& bytes) {
  int32_t value = 0;
  if (bytes.size() == sizeof(value)) std::memcpy(&value, bytes.data(), sizeof(value));
  return value;
}

class FuzzRegressionTest : public TempFolderTest {
 protected:
  // A complete inbox message: the text the trace shows as loaded, its
  // type, its status, the time of its name, and lengths that fit its text.
  void ExpectComplete(const std::string& file, const std::string& trace) {
    SCOPED_TRACE(file);
    const std::string text = ReadFile(Inbox() + "/" + file);
    EXPECT_NE(trace.find("[" + text + "]\n"), std::string::npos) << "text not as loaded";
    BDirectory inbox(Inbox().c_str());
    BEntry entry(&inbox, file.c_str());
    BNode node(&entry);
    ASSERT_EQ(node.InitCheck(), B_OK);
    BNodeInfo info(&node);
    char type[64] = "";
    EXPECT_EQ(info.GetType(type, sizeof(type)), B_OK);
    EXPECT_STREQ(type, "text/x-email");
    EXPECT_EQ(Attribute(node, "MAIL:status", B_STRING_TYPE), std::string("New", 4));
    const int32_t when = Int32Of(Attribute(node, "MAIL:when", B_TIME_TYPE));
    EXPECT_EQ(file.substr(file.rfind('_') + 1), std::to_string(when));
    const size_t emptyLine = text.find("\r\n\r");
    const int32_t header = emptyLine == std::string::npos ? 2 : static_cast<int32_t>(emptyLine + 3);
    EXPECT_EQ(Int32Of(Attribute(node, "MAIL:header_length", B_INT32_TYPE)), header);
    const int32_t characters =
        static_cast<int32_t>(std::count_if(text.begin(), text.end(), [](char c) {
          return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    EXPECT_EQ(Int32Of(Attribute(node, "MAIL:content_length", B_INT32_TYPE)), characters - header);
  }
};

TEST_F(FuzzRegressionTest, EveryKeptInputEndsInCompleteInboxFilesOrAFailureLine) {
  // The kept inputs come from runs in UTC; their times depend on it.
  ScopedTimeZone utc("UTC");
  const std::vector<std::string> inputs = EntriesOf(kKeptInputs, false);
  ASSERT_FALSE(inputs.empty()) << "no kept inputs in " << kKeptInputs;
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const std::string source = WriteFile("message.eml", ReadFile(kKeptInputs + "/" + input));
    const FileSnapshot before = SnapshotOf(source);
    BMessage message(B_REFS_RECEIVED);
    const entry_ref ref(source.c_str());
    for (int i = 0; i < kCopies; ++i) message.AddRef("refs", &ref);
    StdoutCapture capture;
    {
      MailConverter converter;
      converter.RefsReceived(&message);
    }
    const std::string trace = capture.Finish();

    ASSERT_GE(trace.size(), 17u);
    EXPECT_EQ(trace.compare(0, 8, "Started\n"), 0);
    EXPECT_EQ(trace.compare(trace.size() - 9, 9, "Finished\n"), 0);
    EXPECT_TRUE(SnapshotOf(source) == before) << "the source changed";
    size_t failures = 0;
    for (const char* line : kFailureLines) failures += CountOf(trace, line);
    const std::vector<std::string> files = EntriesOf(Inbox(), true);
    EXPECT_EQ(files.size() + failures, static_cast<size_t>(kCopies)) << trace;
    for (const std::string& file : files) ExpectComplete(file, trace);

    // The next input starts from an empty inbox again.
    BDirectory inbox(Inbox().c_str());
    for (const std::string& file : files) {
      BEntry entry(&inbox, file.c_str());
      EXPECT_EQ(entry.Remove(), B_OK) << file;
    }
  }
}

}  // namespace
