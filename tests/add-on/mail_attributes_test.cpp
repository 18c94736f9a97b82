// SPDX-License-Identifier: MIT
// The mail attributes of an inbox file: which are written, in what order,
// with which type code and bytes, what the trace says of each, and what
// becomes of a message whose attributes cannot all be stored.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Entry.h"
#include "platform/Message.h"
#include "platform/Node.h"
#include "platform/linux/SidecarLayout.h"
#include "tests/support/AttributeReading.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

using Attributes = std::map<std::string, std::string>;

// The same form for a 32-bit number stored under the type name "LONG".
std::string Long(int32_t value) { return StoredValue("LONG", Int32Bytes(value)); }
// The NUL is added by hand because the stored string includes its terminator, which std::string
// would not count as content.
const std::string kMailType = StoredValue("MIMS", std::string("text/x-email") + '\0');

// One attribute as its extended attribute holds it, or "(none)".
// What one conversion printed after its time value, up to "Finished".
std::string AttributeTrace(const std::string& trace) {
  // Searches from the end and from a line start, because the message text is echoed into the same
  // trace and could hold similar words.
  const size_t when = trace.rfind("\nwhen = ");
  // Returns a text that equals no expected trace, so the comparison fails and shows what was
  // printed.
  if (when == std::string::npos) return "no time value in: " + trace;
  // Searching from when + 1 skips the newline that opens the match and finds the one that ends the
  // time line.
  const size_t start = trace.find('\n', when + 1) + 1;
  const std::string finished = "Finished\n";
  // Relies on the trace ending in "Finished\n" and drops that many characters from its end.
  return trace.substr(start, trace.size() - start - finished.size());
}

// Adds a probe of the real file system, since the place where a long attribute ends up depends on
// what that file system can hold.
class MailAttributesTest : public TempFolderTest {
 protected:
  // Whether the test folder's file system holds a user extended attribute
  // of `size` bytes itself.
  bool HoldsAttributeOf(size_t size) const {
    const std::string path = WriteFile("probe", "");
    const std::string value(size, 'v');
    // Calls setxattr directly, so the answer comes from the file system and not from the code
    // under test.
    const bool held = setxattr(path.c_str(), "user.probe", value.data(), value.size(), 0) == 0;
    // The probe file is removed again, so the test folder looks the same afterwards.
    unlink(path.c_str());
    return held;
  }
};

// Converts whole messages and compares three things: the trace, which shows the order of the
// string rows, the complete set of attributes, and the file's text, which must equal the message.
TEST_F(MailAttributesTest, FieldsAreStoredInTheirOrderWithTypeAndBytes) {
  const ScopedTimeZone timeZone("UTC");
  // The month is left at 0, which is January, and year 100 means 2000, so T is 947581500.
  struct tm broken = {};
  broken.tm_year = 100;
  broken.tm_mday = 11;
  broken.tm_hour = 9;
  broken.tm_min = 5;
  const int32_t T = static_cast<int32_t>(timegm(&broken));
  const std::string date = "Date: Tue, 11 Jan 2000 09:05:00 +0000\r\n";

  // The headers stand in another order than the expected trace: Message-Id comes first here but
  // nearly last there, so the trace shows an order that does not follow the message.
  const std::string fullHeader =
      "Message-Id: <id.1@x>\r\n"
      "From: \"Ada L\" <ada@x>\r\n"
      "To: Charles <c@x>\r\n"
      "Cc: Mary <m@x>\r\n"
      "Reply-To: <list@x>\r\n"
      "Subject: Minutes\r\n" +
      date +
      "Priority: urgent\r\n"
      "Mime-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n";
  const std::string fullText = fullHeader + "\r\n--b\r\nSee attached.\r\n--b--\r\n";
  const std::string plainHeader = "From: Ann <ann@x>\r\nTo: Bob <bob@x>\r\nSubject: Hi\r\n" + date;
  const std::string plainText = plainHeader + "\r\nHello.\r\n";
  const std::string emptyCcHeader = "From: Ann <ann@x>\r\nCc: \r\nPriority: \r\n";
  const std::string emptyCcText = emptyCcHeader + "\r\nHello.\r\n";
  // Works out the two expected numbers, content length first. The header length is the header's
  // size plus 1, so of the blank line's CR LF the CR counts as header and the LF as content. For
  // the plain message the content is "Hello.\r\n" with that LF: 8 + 1 = 9 bytes.
  auto lengths = [](const std::string& header, const std::string& text) {
    const int32_t headerLength = static_cast<int32_t>(header.size()) + 1;
    return std::make_pair(Long(static_cast<int32_t>(text.size()) - headerLength),
                          Long(headerLength));
  };

  struct Case {
    const char* label;
    std::string text;
    std::string fileName;
    std::string trace;
    // The complete set and not a selection, so an attribute too many fails the case as well.
    Attributes attributes;
  };
  // Number rows and the file type leave no line in the trace, so they appear in the attributes
  // only. Without a Reply-To header the reply attribute is the sender's address, and a header
  // without a value is treated like one that is absent. The empty file has a header length of 2,
  // so its content length is 0 - 2 = -2, stored as FE FF FF FF.
  const Case cases[] = {
      {"every header",
       fullText,
       "Ada L _" + std::to_string(T),
       "MAIL:name: written\nMAIL:subject: written\nMAIL:to: written\nMAIL:cc: written\n"
       "MAIL:from: written\nMAIL:reply: written\nMAIL:status: written\nMAIL:priority: written\n"
       "MAIL:message-id: written\nMAIL:mime: written\n",
       {{"MAIL:name", Text("Ada L ")},
        {"MAIL:subject", Text("Minutes")},
        {"MAIL:to", Text("Charles <c@x>")},
        {"MAIL:cc", Text("Mary <m@x>")},
        {"MAIL:from", Text("\"Ada L\" <ada@x>")},
        {"MAIL:reply", Text("<list@x>")},
        {"MAIL:status", Text("New")},
        {"MAIL:priority", Text("urgent")},
        {"MAIL:when", StoredValue("TIME", Int32Bytes(T))},
        {"MAIL:content_length", lengths(fullHeader, fullText).first},
        {"MAIL:header_length", lengths(fullHeader, fullText).second},
        {"MAIL:has_attachment", Long(1)},
        {"MAIL:message-id", Text("id.1@x")},
        {"MAIL:mime", Text("1.0")},
        {"BEOS:TYPE", kMailType}}},
      {"no Cc and no Priority",
       plainText,
       "Ann _" + std::to_string(T),
       "MAIL:name: written\nMAIL:subject: written\nMAIL:to: written\n"
       "MAIL:from: written\nMAIL:reply: written\nMAIL:status: written\n",
       {{"MAIL:name", Text("Ann ")},
        {"MAIL:subject", Text("Hi")},
        {"MAIL:to", Text("Bob <bob@x>")},
        {"MAIL:from", Text("Ann <ann@x>")},
        {"MAIL:reply", Text("<ann@x>")},
        {"MAIL:status", Text("New")},
        {"MAIL:when", StoredValue("TIME", Int32Bytes(T))},
        {"MAIL:content_length", lengths(plainHeader, plainText).first},
        {"MAIL:header_length", lengths(plainHeader, plainText).second},
        {"MAIL:has_attachment", Long(0)},
        {"BEOS:TYPE", kMailType}}},
      {"Cc and Priority without a value",
       emptyCcText,
       "Ann _0",
       "MAIL:name: written\nMAIL:from: written\nMAIL:reply: written\nMAIL:status: written\n",
       {{"MAIL:name", Text("Ann ")},
        {"MAIL:from", Text("Ann <ann@x>")},
        {"MAIL:reply", Text("<ann@x>")},
        {"MAIL:status", Text("New")},
        {"MAIL:when", StoredValue("TIME", Int32Bytes(0))},
        {"MAIL:content_length", lengths(emptyCcHeader, emptyCcText).first},
        {"MAIL:header_length", lengths(emptyCcHeader, emptyCcText).second},
        {"MAIL:has_attachment", Long(0)},
        {"BEOS:TYPE", kMailType}}},
      // The numbers are 4 bytes, least significant first.
      {"empty file",
       "",
       "_0",
       "MAIL:status: written\n",
       {{"MAIL:status", Text("New")},
        {"MAIL:when", StoredValue("TIME", std::string(4, '\0'))},
        {"MAIL:content_length", StoredValue("LONG", "\xFE\xFF\xFF\xFF")},
        {"MAIL:header_length", StoredValue("LONG", std::string("\x02\x00\x00\x00", 4))},
        {"MAIL:has_attachment", StoredValue("LONG", std::string(4, '\0'))},
        {"BEOS:TYPE", kMailType}}},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string path = WriteFile("message" + std::to_string(number++), c.text);
    EXPECT_EQ(AttributeTrace(ConvertFiles({path})), c.trace) << c.label;
    const std::string file = Inbox() + "/" + c.fileName;
    // The remaining checks read this file, so the test stops here if it was not made under the
    // expected name.
    ASSERT_TRUE(PathExists(file)) << c.label;
    EXPECT_EQ(RawExtendedAttributes(file), c.attributes) << c.label;
    // Values this small fit on the file itself, so no sidecar folder may appear beside it.
    EXPECT_FALSE(PathExists(Inbox() + "/" + SidecarFolderOf(c.fileName))) << c.label;
    EXPECT_EQ(ReadFile(file), c.text) << c.label;
    // Empties the inbox again, so no later case can find its name taken and be counted on.
    ASSERT_EQ(unlink(file.c_str()), 0);
  }
}

// Writes single strings to a plain node and checks the result code, the trace line and the stored
// bytes. An empty value is a result of its own: nothing is stored and nothing is printed.
TEST_F(MailAttributesTest, StringAttributeIsWrittenWithItsNulAndTraced) {
  const struct {
    const char* name;
    std::string value;
    MailConverter::StringAttr result;
    std::string trace;
  } cases[] = {
      {"MAIL:subject", "Lunch", MailConverter::StringAttr::kWritten, "MAIL:subject: written\n"},
      {"MAIL:name", "Jos\xC3\xA9 M\xC3\xBCller ", MailConverter::StringAttr::kWritten,
       "MAIL:name: written\n"},
      {"MAIL:cc", "", MailConverter::StringAttr::kEmpty, ""},
  };
  // One node serves the whole table, since the rows use different attribute names and cannot hide
  // each other.
  const std::string path = WriteFile("node", "");
  for (const auto& c : cases) {
    // Starts with a result that no row expects, so only the call itself can make the comparison
    // pass.
    MailConverter::StringAttr result = MailConverter::StringAttr::kNotStored;
    std::string trace;
    {
      StdoutCapture capture;
      {
        // The probe lives in a scope of its own because "Finished" is printed when it goes away,
        // and that must happen before the capture is closed.
        ConverterProbe probe;
        const entry_ref ref(path.c_str());
        BNode node(&ref);
        result = probe.AddStrAttr(node, c.name, BString(c.value.c_str()));
      }
      trace = capture.Finish();
    }
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(trace, "Started\n" + c.trace + "Finished\n") << c.name;
    EXPECT_EQ(RawAttribute(path, c.name), c.value.empty() ? "(none)" : Text(c.value)) << c.name;
  }
}

// A value too large for an extended attribute goes to a file in the sidecar folder. Whichever
// place it lands in, reading through the layer must give the same type and bytes.
TEST_F(MailAttributesTest, LongToListLandsInTheSidecarAndReadsBackWhole) {
  // Whether 6,000 bytes fit depends on the file system. Linux limits an extended attribute to 64
  // KiB, so 70,000 bytes have to go to the sidecar.
  for (const size_t size : {size_t{6000}, size_t{70000}}) {
    const std::string to(size, 't');
    const std::string path =
        WriteFile("long" + std::to_string(size), "From: Ann <a@x>\r\nTo: " + to + "\r\n\r\nHi\r\n");
    const std::string trace = ConvertFiles({path});
    // The rows after the long one must still be written, up to the last one before the end of the
    // run.
    EXPECT_NE(trace.find("MAIL:reply: written\nMAIL:status: written\nFinished\n"),
              std::string::npos);
    EXPECT_NE(trace.find("MAIL:to: written\n"), std::string::npos) << size;
    const std::string file = Inbox() + "/Ann _0";
    const std::string sidecar = Inbox() + "/" + SidecarPathOf("Ann _0", "MAIL:to");
    // The file system keeps what it can hold; the rest goes beside it.
    if (HoldsAttributeOf(Text(to).size())) {
      EXPECT_EQ(RawAttribute(file, "MAIL:to"), Text(to)) << size;
      EXPECT_FALSE(PathExists(sidecar)) << size;
    } else {
      EXPECT_EQ(RawAttribute(file, "MAIL:to"), "(none)") << size;
      EXPECT_EQ(ReadFile(sidecar), Text(to)) << size;
    }
    EXPECT_EQ(RawAttribute(file, "MAIL:from"), Text("Ann <a@x>")) << size;
    type_code type = 0;
    std::string value;
    ASSERT_EQ(ReadLayerAttribute(file, "MAIL:to", &type, &value), B_OK) << size;
    EXPECT_EQ(type, B_STRING_TYPE) << size;
    // The terminating NUL belongs to the value and comes back with it.
    EXPECT_EQ(value, to + '\0') << size;
    BEntry entry(file.c_str());
    // Frees the name, because the next size expects its file at "Ann _0" as well.
    ASSERT_EQ(entry.Remove(), B_OK) << size;
  }
}

// Every row is attempted whatever became of the one before: a row that
// cannot be stored, string or number, is the only one missing, and only a
// string row's trace line says so.
TEST_F(MailAttributesTest, RowsAfterAFailedOneAreStillWritten) {
  // Each string is filled, since an empty one would be skipped and its missing line could be
  // mistaken for a failure.
  MailFields fields;
  for (BString* text :
       {&fields.name, &fields.subject, &fields.to, &fields.cc, &fields.from, &fields.reply,
        &fields.status, &fields.priority, &fields.messageId, &fields.mime})
    *text = "value";
  fields.when = 7;
  // 300 is 0x012C and needs two bytes, so the expected 2C 01 00 00 also shows the byte order.
  fields.contentLength = 300;
  fields.headerLength = 40;
  fields.hasAttachment = 1;
  const Attributes all = {
      {"MAIL:name", Text("value")},
      {"MAIL:subject", Text("value")},
      {"MAIL:to", Text("value")},
      {"MAIL:cc", Text("value")},
      {"MAIL:from", Text("value")},
      {"MAIL:reply", Text("value")},
      {"MAIL:status", Text("value")},
      {"MAIL:priority", Text("value")},
      {"MAIL:when", StoredValue("TIME", std::string("\x07\x00\x00\x00", 4))},
      {"MAIL:content_length", StoredValue("LONG", std::string("\x2C\x01\x00\x00", 4))},
      {"MAIL:header_length", StoredValue("LONG", std::string("\x28\x00\x00\x00", 4))},
      {"MAIL:has_attachment", StoredValue("LONG", std::string("\x01\x00\x00\x00", 4))},
      {"MAIL:message-id", Text("value")},
      {"MAIL:mime", Text("value")},
  };
  // The ten string rows in the order they are traced. The four number rows have no line, so when
  // one of them fails, only the return value and the missing attribute tell.
  const char* const stringRows[] = {
      "MAIL:name",  "MAIL:subject", "MAIL:to",       "MAIL:cc",         "MAIL:from",
      "MAIL:reply", "MAIL:status",  "MAIL:priority", "MAIL:message-id", "MAIL:mime"};
  // Covers the first and the last row, a string in between and two of the number rows.
  for (const char* failing :
       {"MAIL:name", "MAIL:to", "MAIL:when", "MAIL:has_attachment", "MAIL:mime"}) {
    const std::string path = WriteFile("node", "");
    // Starts as true, so the false expected below has to come from the call.
    bool stored = true;
    std::string trace;
    {
      FaultyFileSystem faults;
      // Only setting the named attribute fails, with an I/O error; the other rows reach the file.
      faults.Fail(Fault(Call::kSetAttribute, EIO).On(failing));
      StdoutCapture capture;
      {
        ConverterProbe probe;
        const entry_ref ref(path.c_str());
        BNode node(&ref);
        stored = probe.WriteMailAttributes(node, fields);
      }
      trace = capture.Finish();
    }
    std::string expectedTrace = "Started\n";
    // For a failing number row no name matches, so the expected trace says "written" ten times.
    for (const char* row : stringRows)
      expectedTrace +=
          std::string(row) + (row == std::string(failing) ? ": failed\n" : ": written\n");
    Attributes expected = all;
    // The expected set is the full one without the failing row, which shows both that this row
    // left nothing behind and that the others were stored.
    expected.erase(failing);
    // A single failed row makes the whole result false, although the rest is written.
    EXPECT_FALSE(stored) << failing;
    EXPECT_EQ(trace, expectedTrace + "Finished\n") << failing;
    EXPECT_EQ(RawExtendedAttributes(path), expected) << failing;
    // The next round needs a node without attributes, since values left from this one would hide a
    // row that was not written.
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
}

}  // namespace
