// The desktop entries that let a file manager offer "Import into inbox"
// for selected messages and mailbox files: valid as desktop-file-validate
// sees them, and their Exec lines run as a file manager runs them.
#include <sys/stat.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Installation.h"
#include "TestSupport.h"

namespace {

const std::string kEntriesFolder = std::string(SOURCE_DIR) + "/packaging/applications";

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> EntryKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  bool inEntry = false;
  for (const std::string& line : LinesOf(text)) {
    if (!line.empty() && line[0] == '[') inEntry = line == "[Desktop Entry]";
    const size_t equals = line.find('=');
    if (inEntry && !line.empty() && line[0] != '#' && equals != std::string::npos)
      keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

// A string value with its escapes (\s \n \t \r \\) undone.
std::string Unescaped(const std::string& value) {
  static const std::map<char, char> kEscapes = {
      {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    const auto escape =
        i + 1 < value.size() && value[i] == '\\' ? kEscapes.find(value[i + 1]) : kEscapes.end();
    text += escape != kEscapes.end() ? escape->second : value[i];
    if (escape != kEscapes.end()) ++i;
  }
  return text;
}

// The program and arguments an Exec value stands for, as a file manager
// reads it: the string escapes undone, then the words split at spaces
// outside double quotes, where a backslash keeps the next " ` $ or \;
// %F becomes the files, %% a '%'.
std::vector<std::string> ExecArguments(const std::string& exec,
                                       const std::vector<std::string>& files) {
  const std::string command = Unescaped(exec);
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (quoted && c == '\\' && i + 1 < command.size() &&
        std::string("\"`$\\").find(command[i + 1]) != std::string::npos) {
      word += command[++i];
    } else if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  EXPECT_FALSE(quoted) << "unclosed quote in " << exec;
  if (inWord) words.push_back(word);
  std::vector<std::string> arguments;
  for (const std::string& each : words) {
    if (each == "%F")
      arguments.insert(arguments.end(), files.begin(), files.end());
    else if (each == "%%")
      arguments.push_back("%");
    else
      arguments.push_back(each);
    EXPECT_TRUE(each == "%F" || each.find('%') == std::string::npos) << each << " in " << exec;
  }
  if (!arguments.empty() && arguments[0].find('/') == std::string::npos)
    arguments[0] = ProgramOnPath(arguments[0]);
  return arguments;
}

std::set<std::string> MimeTypes(const std::map<std::string, std::string>& keys) {
  std::set<std::string> types;
  std::istringstream list(keys.count("MimeType") ? keys.at("MimeType") : "");
  for (std::string type; std::getline(list, type, ';');)
    if (!type.empty()) types.insert(type);
  return types;
}

class DesktopEntryTest : public TempFolderTest {
 protected:
  std::map<std::string, std::string> Entry(const std::string& file) const {
    return EntryKeys(ReadFile(kEntriesFolder + "/" + file));
  }
  // The environment of a run with the folder `programs` first on PATH
  // and the user's data folder in the test's folder.
  std::vector<std::string> Environment(const std::string& programs) const {
    const char* path = std::getenv("PATH");
    return {"PATH=" + programs + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
            "XDG_DATA_HOME=" + PathOf("data"), "HOME=" + PathOf("home"), "TZ=UTC"};
  }
};

TEST_F(DesktopEntryTest, EveryEntryPassesDesktopFileValidate) {
  const std::string validate = ProgramOnPath("desktop-file-validate");
  if (validate.empty()) GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is missing";
  const std::vector<std::string> entries = FolderNames(kEntriesFolder);
  ASSERT_FALSE(entries.empty());
  for (const std::string& entry : entries) {
    const ProgramResult run = RunProgram({validate, kEntriesFolder + "/" + entry});
    EXPECT_EQ(run.status, 0) << entry << ":\n" << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "") << entry;
  }
}

// A message and a mailbox are told apart by their MIME types: each has an
// entry of its own, and the mailbox's hands --mbox over.
TEST_F(DesktopEntryTest, MessagesAndMailboxesAreOfferedImportIntoInboxInATerminal) {
  const struct {
    const char* file;
    const char* mimeType;
  } cases[] = {
      {"inbox-import.desktop", "message/rfc822"},
      {"inbox-import-mbox.desktop", "application/mbox"},
  };
  for (const auto& c : cases) {
    const std::map<std::string, std::string> keys = Entry(c.file);
    EXPECT_EQ(keys.count("Name") ? keys.at("Name") : "", "Import into inbox") << c.file;
    EXPECT_EQ(keys.count("Terminal") ? keys.at("Terminal") : "", "true") << c.file;
    EXPECT_EQ(MimeTypes(keys), std::set<std::string>{c.mimeType}) << c.file;
    EXPECT_NE(keys.count("Exec") ? keys.at("Exec").find("%F") : std::string::npos,
              std::string::npos)
        << c.file;
  }
}

// A stand-in for inbox-import on PATH notes the arguments it was given
// and exits with status 3 (some files not converted).
TEST_F(DesktopEntryTest, ExecHandsTheSelectionOverAndWaitsBeforeTheWindowCloses) {
  ASSERT_EQ(::mkdir(PathOf("bin").c_str(), 0755), 0);
  const std::string stub = WriteFile("bin/inbox-import",
                                     "#!/bin/sh\n"
                                     "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; "
                                     "done > \"$ARGUMENTS_FILE\"\n"
                                     "exit 3\n");
  ASSERT_EQ(::chmod(stub.c_str(), 0755), 0);
  const std::vector<std::string> files = {PathOf("a message.eml"), PathOf("-dash.eml"),
                                          PathOf("it's $HOME \"quoted\".eml")};
  const struct {
    const char* file;
    std::vector<std::string> options;
  } cases[] = {
      {"inbox-import.desktop", {}},
      {"inbox-import-mbox.desktop", {"--mbox"}},
  };
  for (const auto& c : cases) {
    const std::string notes = PathOf(std::string(c.file) + ".arguments");
    std::vector<std::string> environment = Environment(PathOf("bin"));
    environment.push_back("ARGUMENTS_FILE=" + notes);
    const ProgramResult run =
        RunProgram(ExecArguments(Entry(c.file).at("Exec"), files), "\n", environment);
    EXPECT_EQ(run.status, 3) << c.file << ": " << run.err;
    std::vector<std::string> expected = c.options;
    expected.insert(expected.end(), files.begin(), files.end());
    EXPECT_EQ(LinesOf(ReadFile(notes)), expected) << c.file;
    EXPECT_NE(run.out.find("Press Enter to close this window."), std::string::npos) << c.file;
  }
}

TEST_F(DesktopEntryTest, TheMessageEntryConvertsWithTheHostOnPath) {
  const std::string sample = std::string(SAMPLES_DIR) + "/lunch.eml";
  const ProgramResult run =
      RunProgram(ExecArguments(Entry("inbox-import.desktop").at("Exec"), {sample}), "\n",
                 Environment(PROGRAMS_DIR));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string inbox = PathOf("data/inbox-import/boot/home/mail/in");
  EXPECT_EQ(FolderNames(inbox), std::vector<std::string>{"Box Owner _947581500"}) << run.err;
  EXPECT_EQ(ReadFile(inbox + "/Box Owner _947581500"), ReadFile(sample));
  EXPECT_NE(run.out.find("Finished"), std::string::npos) << run.out;
}

}  // namespace
