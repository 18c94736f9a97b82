// SPDX-License-Identifier: MIT
// The entries that let each file manager offer "Import into Inbox" for a
// selection: valid as desktop-file-validate sees those it knows, their Exec
// lines run as a file manager runs them, and none of them a program that
// opens mail.
#include <sys/stat.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Installation.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string kEntriesFolder = std::string(SOURCE_DIR) + "/packaging/applications";
const std::string kIntegrations = std::string(SOURCE_DIR) + "/integrations";

// The keys of the group `group` of a key file.
std::map<std::string, std::string> EntryKeys(const std::string& text,
                                             const std::string& group = "[Desktop Entry]") {
  std::map<std::string, std::string> keys;
  bool inEntry = false;
  for (const std::string& line : LinesOf(text)) {
    if (!line.empty() && line[0] == '[') inEntry = line == group;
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
// The program is looked for in `programs`, as a file manager looks for it
// on its PATH.
std::vector<std::string> ExecArguments(const std::string& exec,
                                       const std::vector<std::string>& files,
                                       const std::string& programs) {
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
    arguments[0] = programs + "/" + arguments[0];
  return arguments;
}

std::set<std::string> MimeTypes(const std::map<std::string, std::string>& keys) {
  std::set<std::string> types;
  std::istringstream list(keys.count("MimeType") ? keys.at("MimeType") : "");
  for (std::string type; std::getline(list, type, ';');)
    if (!type.empty()) types.insert(type);
  return types;
}

// Each file that puts "Import into Inbox" into a file manager's menu, and
// the group of it that holds the command.
struct Integration {
  const char* file;       // under the source folder
  const char* group;      // the group with the Exec key
  const char* nameGroup;  // the group whose Name is the menu item's label
};
const Integration kIntegrationFiles[] = {
    {"packaging/applications/inbox-import.desktop", "[Desktop Entry]", "[Desktop Entry]"},
    {"integrations/thunar/inbox-import.desktop", "[Desktop Entry]", "[Desktop Entry]"},
    {"integrations/dolphin/inbox-import.desktop", "[Desktop Action importIntoInbox]",
     "[Desktop Action importIntoInbox]"},
    {"integrations/file-manager-actions/inbox-import.desktop", "[X-Action-Profile files]",
     "[Desktop Entry]"},
};

class DesktopEntryTest : public TempFolderTest {
 protected:
  static std::map<std::string, std::string> Keys(const Integration& integration,
                                                 const char* group = nullptr) {
    return EntryKeys(ReadFile(std::string(SOURCE_DIR) + "/" + integration.file),
                     group != nullptr ? group : integration.group);
  }
  // The environment of a run with the folder `programs` first on PATH
  // and the user's data folder in the test's folder.
  std::vector<std::string> Environment(const std::string& programs) const {
    const char* path = std::getenv("PATH");
    return {"PATH=" + programs + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
            "XDG_DATA_HOME=" + PathOf("data"),
            "HOME=" + PathOf("home"),
            "TZ=UTC",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + PathOf("no-bus"),
            "XDG_RUNTIME_DIR=" + PathOf("")};
  }
};

// The ones in the desktop entry format proper: the other formats have no
// validator of their own, and are loaded by their file managers in the
// desktop tests.
TEST_F(DesktopEntryTest, DesktopEntriesPassDesktopFileValidate) {
  const std::string validate = ProgramOnPath("desktop-file-validate");
  if (validate.empty()) GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is missing";
  std::vector<std::string> entries;
  for (const std::string& entry : FolderNames(kEntriesFolder))
    entries.push_back(kEntriesFolder + "/" + entry);
  ASSERT_FALSE(entries.empty());
  entries.push_back(kIntegrations + "/thunar/inbox-import.desktop");
  for (const std::string& entry : entries) {
    const ProgramResult run = RunProgram({validate, entry});
    EXPECT_EQ(run.status, 0) << entry << ":\n" << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "") << entry;
  }
}

// Installing must never make inbox-import the program that opens mail:
// no application entry names a MIME type, so the desktop database lists
// it for none.
TEST_F(DesktopEntryTest, NoApplicationEntryClaimsAType) {
  for (const std::string& entry : FolderNames(kEntriesFolder)) {
    const auto keys = EntryKeys(ReadFile(kEntriesFolder + "/" + entry));
    EXPECT_EQ(MimeTypes(keys), std::set<std::string>{}) << entry;
    EXPECT_EQ(keys.count("NoDisplay") ? keys.at("NoDisplay") : "", "true") << entry;
  }
}

// A stand-in for inbox-import on PATH notes the arguments it was given
// and exits with status 3 (some files not converted): every menu entry
// hands the selection over whole, in the desktop mode, names that look
// like options and shell words included, and runs no terminal.
TEST_F(DesktopEntryTest, EveryEntryHandsTheSelectionToTheDesktopMode) {
  ASSERT_EQ(::mkdir(PathOf("bin").c_str(), 0755), 0);
  const std::string stub = WriteFile("bin/inbox-import",
                                     "#!/bin/sh\n"
                                     "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; "
                                     "done > \"$ARGUMENTS_FILE\"\n"
                                     "exit 3\n");
  ASSERT_EQ(::chmod(stub.c_str(), 0755), 0);
  const std::vector<std::string> files = {PathOf("a message.eml"), PathOf("-dash.eml"),
                                          PathOf("it's $HOME \"quoted\".eml")};
  for (const Integration& integration : kIntegrationFiles) {
    const std::map<std::string, std::string> keys = Keys(integration);
    ASSERT_TRUE(keys.count("Exec")) << integration.file;
    EXPECT_EQ(Keys(integration, integration.nameGroup)["Name"], "Import into Inbox")
        << integration.file;
    EXPECT_NE(keys.count("Terminal") ? keys.at("Terminal") : "", "true") << integration.file;
    const std::string notes = PathOf("arguments");
    std::vector<std::string> environment = Environment(PathOf("bin"));
    environment.push_back("ARGUMENTS_FILE=" + notes);
    const ProgramResult run =
        RunProgram(ExecArguments(keys.at("Exec"), files, PathOf("bin")), "", environment);
    EXPECT_EQ(run.status, 3) << integration.file << ": " << run.err;
    std::vector<std::string> expected = {"--desktop", "--"};
    expected.insert(expected.end(), files.begin(), files.end());
    EXPECT_EQ(LinesOf(ReadFile(notes)), expected) << integration.file;
  }
}

// With no session bus, the desktop mode reports on standard error.
TEST_F(DesktopEntryTest, TheEntryConvertsWithTheHostOnPath) {
  const std::string sample = std::string(SAMPLES_DIR) + "/lunch.eml";
  const ProgramResult run =
      RunProgram(ExecArguments(Keys(kIntegrationFiles[0]).at("Exec"), {sample}, PROGRAMS_DIR), "",
                 Environment(PROGRAMS_DIR));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string inbox = PathOf("data/inbox-import/boot/home/mail/in");
  EXPECT_EQ(FolderNames(inbox), std::vector<std::string>{"Box Owner _947599500"}) << run.err;
  EXPECT_EQ(ReadFile(inbox + "/Box Owner _947599500"), ReadFile(sample));
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("1 of 1"), std::string::npos) << run.err;
}

}  // namespace
