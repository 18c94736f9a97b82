// SPDX-License-Identifier: MIT
// The attribute tools: listattr lists, catattr prints one value decoded,
// addattr stores one.
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Entry.h"
#include "platform/Node.h"
#include "tests/support/CommandLineReading.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs listattr, catattr and addattr and checks their exit status, standard output and standard
// error. The listattr and catattr tests first write attributes with Store(), through BNode, and
// then compare what the tool prints with the expected text held in Attribute. The addattr tests go
// the other way: the tool writes, and RawExtendedAttributes() or catattr shows what arrived.
// RunProgram() gives the output as it is when not on a terminal, while OnTerminal() gives the
// program a pseudo-terminal, because escaping depends on that difference.
struct Attribute {
  const char* name;
  type_code type;
  // The value exactly as stored. A string counts its closing NUL here, but not in `value`.
  std::string bytes;
  const char* typeName;  // as listattr shows it
  std::string value;     // as listattr -l and catattr show it
};

class ToolsTest : public TempFolderTest {
 protected:
  // A failed ASSERT_EQ leaves only this method: the test is marked failed, but the calling test
  // body runs on.
  void Store(const std::string& path, const Attribute& attribute) const {
    BEntry entry(path.c_str());
    BNode node(&entry);
    ASSERT_EQ(node.WriteAttr(attribute.name, attribute.type, 0, attribute.bytes.data(),
                             attribute.bytes.size()),
              static_cast<ssize_t>(attribute.bytes.size()))
        << attribute.name;
  }

  // The attributes of one message, one of them too large for the file
  // system's own room, so kept beside the file.
  std::vector<Attribute> MessageAttributes() const {
    // A literal with an explicit length keeps its NUL: std::string("Lunch", 6) is five letters and
    // the terminator, so listattr must show the size 6. The last value is 6001 bytes. Other tests
    // take entries 0 and 1 by index and rely on them being MAIL:subject and MAIL:when, so add new
    // entries after those.
    return {
        {"MAIL:subject", B_STRING_TYPE, std::string("Lunch", 6), "Text", "Lunch"},
        {"MAIL:when", B_TIME_TYPE, Int32Bytes(947599500), "Time", "947599500"},
        {"MAIL:header_length", B_INT32_TYPE, Int32Bytes(107), "Int-32", "107"},
        {"BEOS:TYPE", B_MIME_STRING_TYPE, std::string("text/x-email", 13), "MIME String",
         "text/x-email"},
        {"MAIL:to", B_STRING_TYPE, std::string(6000, 't') + '\0', "Text", std::string(6000, 't')},
    };
  }
};

// The line of `listing` that shows the attribute, or "".
std::string LineOf(const std::string& listing, const std::string& name) {
  // The name is searched for with its quotes, so that a longer name which merely contains it does
  // not match. The first matching line wins.
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);)
    if (line.find('"' + name + '"') != std::string::npos) return line;
  return "";
}

// What the program writes to a terminal of its own, on either stream; ""
// with `*error` set when no terminal can be had.
std::string OnTerminal(const std::vector<std::string>& arguments, std::string* error) {
  int terminal = -1;
  ArgumentVector argv(arguments);
  // Empties the stdio buffers before the fork, so that the child does not start with a copy of
  // output still pending in the test.
  fflush(nullptr);
  // The child gets the new terminal as standard input, output and error, so both output streams
  // arrive through the one descriptor.
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) {
    *error = "no terminal could be opened";
    return "";
  }
  // execv() returns only when it fails. _exit() then ends the child without running the exit
  // handlers it inherited from the test process.
  if (pid == 0) {
    ::execv(argv.Data()[0], argv.Data());
    ::_exit(127);
  }
  // Reads to the end before waiting: a child with more output than the terminal buffers would
  // block on writing and never exit. On Linux the read fails with EIO once the child has closed
  // its side, so an error ends the loop just as 0 does. The exit status is not looked at.
  std::string shown;
  char buffer[4096];
  for (ssize_t got; (got = ::read(terminal, buffer, sizeof(buffer))) > 0;)
    shown.append(buffer, got);
  ::close(terminal);
  ::waitpid(pid, nullptr, 0);
  return shown;
}

TEST_F(ToolsTest, NamesAndValuesAreEscapedOnATerminalAndOnStandardErrorOnly) {
  const std::string path = WriteFile("msg", "text");
  // ESC ] 0 ; text BEL is the sequence that sets a terminal's window title, so printing this name
  // raw would act on the terminal.
  const std::string name = "MAIL:\x1B]0;PWNED\x07";
  // "1m" is a literal of its own because a hex escape takes in every hex digit that follows:
  // "\x9B1m" would be read as \x9B1. The bytes C2 9B are U+009B in UTF-8, a control character that
  // starts a sequence as ESC [ does.
  const std::string value = std::string("\x1B[31mred\xC2\x9B") + "1m";
  Store(path, {name.c_str(), B_STRING_TYPE, value + '\0', "Text", value});
  const std::string shownName = "MAIL:\\x1B]0;PWNED\\x07";
  const std::string shownValue = "\\x1B[31mred\\u009B1m";
  const struct {
    std::vector<std::string> arguments;
    // Parts the output must contain, not the whole of it, since a terminal may also change line
    // ends. With -r the stored NUL is printed too, and so shows as \x00.
    std::vector<std::string> shown;
  } onTerminal[] = {
      {{LISTATTR_PROGRAM, "-l", path}, {'"' + shownName + '"', "= " + shownValue}},
      {{CATATTR_PROGRAM, name, path}, {path + " : string : " + shownValue}},
      {{CATATTR_PROGRAM, "-r", name, path}, {shownValue + "\\x00"}},
  };
  for (const auto& c : onTerminal) {
    std::string error;
    const std::string shown = OnTerminal(c.arguments, &error);
    // A machine that cannot provide a pseudo-terminal skips the test rather than failing it.
    if (!error.empty()) GTEST_SKIP() << error;
    for (const std::string& part : c.shown)
      EXPECT_NE(shown.find(part), std::string::npos) << c.arguments[0] << ": " << shown;
    // Finding the escaped form is not enough: no raw ESC may appear anywhere else in the output.
    EXPECT_EQ(shown.find('\x1B'), std::string::npos) << c.arguments[0] << ": " << shown;
  }
  // To a pipe the bytes stay as they are, as from cat.
  EXPECT_EQ(RunProgram({CATATTR_PROGRAM, "-r", name, path}).out, value + '\0');
  EXPECT_EQ(RunProgram({CATATTR_PROGRAM, name, path}).out, path + " : string : " + value + "\n");
  // What goes to standard error is escaped wherever it goes.
  const ProgramResult missing = RunProgram({CATATTR_PROGRAM, name, PathOf("\x1B[2Jgone")});
  EXPECT_NE(missing.err.find(PathOf("\\x1B[2Jgone")), std::string::npos) << missing.err;
  EXPECT_EQ(missing.err.find('\x1B'), std::string::npos) << missing.err;
  // No attribute has this longer name, so the error message has to quote it, control characters
  // included.
  const ProgramResult noName = RunProgram({CATATTR_PROGRAM, name + "x", path});
  EXPECT_NE(noName.err.find(shownName + "x"), std::string::npos) << noName.err;
}

TEST_F(ToolsTest, ListattrShowsTypeSizeAndNameAndWithLongTheValue) {
  const std::string path = WriteFile("msg", "text");
  const std::vector<Attribute> attributes = MessageAttributes();
  for (const Attribute& attribute : attributes) Store(path, attribute);

  const ProgramResult plain = RunProgram({LISTATTR_PROGRAM, path});
  const ProgramResult full = RunProgram({LISTATTR_PROGRAM, "-l", path});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(full.status, 0) << full.err;
  for (const Attribute& attribute : attributes) {
    // Type, size and name must appear in the same order with and without -l.
    for (const ProgramResult* run : {&plain, &full}) {
      const std::string line = LineOf(run->out, attribute.name);
      ASSERT_NE(line, "") << attribute.name << "\n" << run->out;
      const size_t type = line.find(attribute.typeName);
      // The spaces on both sides keep a short size from matching inside another number, as 6 would
      // inside 6001.
      const size_t size = line.find(" " + std::to_string(attribute.bytes.size()) + " ");
      const size_t name = line.find('"' + std::string(attribute.name) + '"');
      EXPECT_NE(type, std::string::npos) << line;
      EXPECT_NE(size, std::string::npos) << line;
      EXPECT_LT(type, size) << line;
      EXPECT_LT(size, name) << line;
    }
    const std::string plainLine = LineOf(plain.out, attribute.name);
    const std::string fullLine = LineOf(full.out, attribute.name);
    // The search starts at the quoted name, so that a type or size earlier in the line cannot pass
    // for the value. Messages are cut to 80 characters because one value has 6000.
    EXPECT_EQ(plainLine.find(attribute.value, plainLine.find('"' + std::string(attribute.name))),
              std::string::npos)
        << "no value without -l: " << plainLine.substr(0, 80);
    EXPECT_NE(fullLine.find(attribute.value, fullLine.find('"' + std::string(attribute.name))),
              std::string::npos)
        << fullLine.substr(0, 80);
  }
}

TEST_F(ToolsTest, ListattrListsEveryFileAndReportsAMissingOne) {
  const std::string first = WriteFile("first", "text");
  const std::string second = WriteFile("second", "text");
  Store(first, MessageAttributes()[0]);
  Store(second, MessageAttributes()[1]);
  // The missing file stands between the two others, so the second one's listing shows that the
  // tool goes on after a failure.
  const ProgramResult run = RunProgram({LISTATTR_PROGRAM, first, PathOf("missing"), second});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find(PathOf("missing")), std::string::npos) << run.err;
  EXPECT_NE(run.out.find(first), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(second), std::string::npos) << run.out;
  // Each file holds a different attribute, which makes the order of the names the order of the
  // files on the command line.
  EXPECT_LT(run.out.find("\"MAIL:subject\""), run.out.find("\"MAIL:when\""));
}

TEST_F(ToolsTest, CatattrPrintsTheValueDecoded) {
  const std::string path = WriteFile("msg", "text");
  std::vector<Attribute> attributes = MessageAttributes();
  attributes.push_back({"negative", B_INT32_TYPE, Int32Bytes(-7), "", "-7"});
  // The lowest int32 has no positive counterpart, so a conversion that negates the number first
  // would get it wrong.
  attributes.push_back({"smallest", B_INT32_TYPE, Int32Bytes(INT32_MIN), "", "-2147483648"});
  for (const Attribute& attribute : attributes) Store(path, attribute);
  for (const Attribute& attribute : attributes) {
    const ProgramResult run = RunProgram({CATATTR_PROGRAM, attribute.name, path});
    EXPECT_EQ(run.status, 0) << attribute.name << ": " << run.err;
    EXPECT_NE(run.out.find(attribute.value), std::string::npos) << attribute.name;
    // The string values are stored with a NUL, which the decoded form must drop.
    EXPECT_EQ(run.out.find('\0'), std::string::npos) << attribute.name << ": a NUL printed";
    EXPECT_EQ(run.out.back(), '\n') << attribute.name;
  }
}

TEST_F(ToolsTest, CatattrShowsATimeAlsoAsALocalDate) {
  const std::string path = WriteFile("msg", "text");
  Store(path, {"MAIL:when", B_TIME_TYPE, Int32Bytes(946684800), "Time", ""});  // 2000-01-01 UTC
  // In a POSIX zone string the sign counts westward: XST-3 is three hours ahead of UTC, so
  // midnight becomes 03:00, and YST5 is five hours behind, so it becomes 19:00 on the day before.
  // The two spaces in "Jan  1" come from the day being padded to two places.
  const struct {
    const char* zone;
    const char* date;
  } cases[] = {
      {"UTC0", "Jan  1 00:00:00 2000"},
      {"XST-3", "Jan  1 03:00:00 2000"},
      {"YST5", "Dec 31 19:00:00 1999"},
  };
  for (const auto& c : cases) {
    // Has to be in place before the program starts, because the program works out the local date
    // itself.
    ScopedTimeZone zone(c.zone);
    const ProgramResult run = RunProgram({CATATTR_PROGRAM, "MAIL:when", path});
    EXPECT_EQ(run.status, 0) << c.zone << ": " << run.err;
    EXPECT_NE(run.out.find("946684800"), std::string::npos) << c.zone << ": " << run.out;
    EXPECT_NE(run.out.find(c.date), std::string::npos) << c.zone << ": " << run.out;
  }
}

TEST_F(ToolsTest, CatattrFailsClearlyForAMissingFileOrAttribute) {
  const std::string path = WriteFile("msg", "text");
  Store(path, MessageAttributes()[0]);
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string mentions;
  } cases[] = {
      {"missing attribute", {CATATTR_PROGRAM, "MAIL:cc", path}, "MAIL:cc"},
      {"missing file", {CATATTR_PROGRAM, "MAIL:subject", PathOf("missing")}, PathOf("missing")},
      {"no file", {CATATTR_PROGRAM, "MAIL:subject"}, "no FILE"},
  };
  for (const auto& c : cases) {
    const ProgramResult run = RunProgram(c.arguments);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << c.what << ": " << run.err;
    // Nothing may reach standard output on failure, so that a script reading it does not take a
    // message for a value.
    EXPECT_EQ(run.out, "") << c.what;
  }
}

TEST_F(ToolsTest, AddattrStoresWhatCatattrReads) {
  const struct {
    // Empty in the first case, which checks that a value without -t is stored as a string.
    std::vector<std::string> type;  // the -t option, if any
    std::string text;
    const char* code;
    std::string stored;
  } cases[] = {
      {{}, "plain", "CSTR", std::string("plain", 6)},
      {{"-t", "string"},
       "Box Owner <owner.home>",
       "CSTR",
       std::string("Box Owner <owner.home>", 23)},
      {{"-t", "mime"}, "text/x-email", "MIMS", std::string("text/x-email", 13)},
      {{"-t", "int32"}, "-5", "LONG", Int32Bytes(-5)},
      {{"-t", "time"}, "947599500", "TIME", Int32Bytes(947599500)},
  };
  // Gives each case a file of its own, msg0 to msg4, so that "attr" left by one case cannot
  // satisfy the next.
  int number = 0;
  for (const auto& c : cases) {
    const std::string path = WriteFile("msg" + std::to_string(number++), "text");
    std::vector<std::string> command = {ADDATTR_PROGRAM};
    command.insert(command.end(), c.type.begin(), c.type.end());
    command.insert(command.end(), {"attr", c.text, path});
    // In the int32 case this runs addattr -t int32 attr -5 FILE: the -5 follows the name and must
    // be taken as the value, not as an option.
    const ProgramResult added = RunProgram(command);
    ASSERT_EQ(added.status, 0) << c.text << ": " << added.err;
    // Looks at the stored bytes without catattr, since a mistake made alike in writing and reading
    // would cancel out in a round trip.
    const auto raw = RawExtendedAttributes(path);
    ASSERT_EQ(raw.count("attr"), 1u) << c.text;
    EXPECT_EQ(raw.at("attr"), StoredValue(c.code, c.stored)) << c.text;
    const ProgramResult shown = RunProgram({CATATTR_PROGRAM, "attr", path});
    EXPECT_EQ(shown.status, 0) << c.text;
    EXPECT_NE(shown.out.find(c.text), std::string::npos) << c.text << ": " << shown.out;
  }
}

TEST_F(ToolsTest, AddattrKeepsALongValueWhole) {
  const std::string path = WriteFile("msg", "text");
  const std::string value(20000, 'v');
  const ProgramResult added = RunProgram({ADDATTR_PROGRAM, "MAIL:to", value, path});
  ASSERT_EQ(added.status, 0) << added.err;
  const ProgramResult shown = RunProgram({CATATTR_PROGRAM, "MAIL:to", path});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find(value), std::string::npos);
  const ProgramResult listed = RunProgram({LISTATTR_PROGRAM, path});
  // 20000 characters and the NUL that addattr adds.
  EXPECT_NE(LineOf(listed.out, "MAIL:to").find(" 20001 "), std::string::npos) << listed.out;
}

TEST_F(ToolsTest, AddattrRefusesWhatItCannotStore) {
  const std::string path = WriteFile("msg", "text");
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string mentions;
  } cases[] = {
      {"not a number", {"-t", "int32", "attr", "12x", path}, "12x"},
      {"too large a number", {"-t", "int32", "attr", "99999999999", path}, "99999999999"},
      {"unknown type", {"-t", "colour", "attr", "red", path}, "colour"},
      {"missing file", {"attr", "value", PathOf("missing")}, PathOf("missing")},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command = {ADDATTR_PROGRAM};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult run = RunProgram(command);
    EXPECT_NE(run.status, 0) << c.what;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << c.what << ": " << run.err;
  }
  // Three of the cases name this existing file, and none may leave an attribute on it. The fourth
  // must not create the file it names.
  EXPECT_TRUE(RawExtendedAttributes(path).empty());
  EXPECT_FALSE(PathExists(PathOf("missing")));
}

TEST_F(ToolsTest, AWrongCommandLineIsStatusTwoWithAPointerToHelp) {
  const std::string path = WriteFile("msg", "text");
  const struct {
    std::vector<std::string> command;
    std::string mentions;
  } cases[] = {
      {{LISTATTR_PROGRAM, "--bogus", path}, "listattr: unrecognized option '--bogus'"},
      {{LISTATTR_PROGRAM, "-x", path}, "listattr: invalid option -- 'x'"},
      {{LISTATTR_PROGRAM}, "listattr: no FILE given"},
      {{CATATTR_PROGRAM, "--raw=yes", "MAIL:subject", path}, "catattr: option '--raw'"},
      {{CATATTR_PROGRAM}, "catattr: no NAME"},
      {{ADDATTR_PROGRAM, "-t"}, "addattr: option requires an argument"},
      {{ADDATTR_PROGRAM, "--type=colour", "attr", "value", path}, "addattr: unknown type"},
      {{ADDATTR_PROGRAM, "attr", "value"}, "addattr: NAME, VALUE and a FILE"},
  };
  for (const auto& c : cases) {
    const ProgramResult run = RunProgram(c.command);
    // Exactly 2, kUsageError, where the tests of files that cannot be handled accept any status
    // but 0.
    EXPECT_EQ(run.status, 2) << c.mentions;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << c.mentions << ": " << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << c.mentions << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.mentions;
  }
  // The addattr line with --type=colour names this file, so it must be refused before anything is
  // written.
  EXPECT_TRUE(RawExtendedAttributes(path).empty());
}

TEST_F(ToolsTest, AddattrTakesOptionsBeforeNameOnly) {
  const std::string path = WriteFile("msg", "text");
  // Option reading has to stop at "attr", which makes -t the value. If options were still taken
  // after the name, -t would consume the path as its type and leave no FILE.
  const ProgramResult added = RunProgram({ADDATTR_PROGRAM, "attr", "-t", path});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(RawExtendedAttributes(path).at("attr"), StoredValue("CSTR", std::string("-t", 3)));
}

}  // namespace
