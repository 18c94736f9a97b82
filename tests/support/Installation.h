// SPDX-License-Identifier: MIT
// What the tests of an installation share: the programs the build makes
// for it, other programs found on PATH, and the entries of a folder.
#ifndef TESTS_INSTALLATION_H
#define TESTS_INSTALLATION_H

#include <set>
#include <string>
#include <vector>

// The file names of the programs an installation has (inbox-import and
// the tools), as the build lists them.
std::vector<std::string> InstalledProgramNames();

// The path of the executable `name` in a folder of PATH, or "" when there
// is none (the test then skips with a reason).
std::string ProgramOnPath(const std::string& name);

// The names in `folder`, sorted; hidden ones too when `withHidden`.
std::vector<std::string> FolderNames(const std::string& folder, bool withHidden = false);

// `text` cut at each line feed, without them; a last line without one
// counts too.
std::vector<std::string> LinesOf(const std::string& text);

// The options a program's --help text names on its option lines
// ("  -0, --null   ...", "      --boot DIR ..."), each once.
std::set<std::string> OptionsInHelp(const std::string& help);

// The options a man page describes: the words set in bold on its item
// lines, each followed by its indented description ("*-0*, *--null*",
// "*--boot* _DIR_"), each once.
std::set<std::string> OptionsOfManPage(const std::string& page);

// The spellings of the options a program lists with --complete
// ("--boot DIR" gives "--boot"), each once.
std::set<std::string> OptionsOfCompletionList(const std::string& list);

// What `program` (a file name in the build's programs folder) answers to
// --complete, every spelling of each option, the letter first: one entry
// an option ({"-r", "--recursive"}, {"--boot"}).
std::vector<std::vector<std::string>> OptionsOfProgram(const std::string& program);

#endif  // TESTS_INSTALLATION_H
