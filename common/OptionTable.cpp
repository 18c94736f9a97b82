// SPDX-License-Identifier: MIT
#include "common/OptionTable.h"

#include <algorithm>

namespace {

// The option as the left column of --help shows it: "-r, --recursive",
// "--boot DIR", "    --json".
std::string Spelling(const OptionRow& row, HelpLayout layout) {
  std::string text;
  if (row.letter != 0)
    text = std::string("-") + row.letter + ", ";
  else if (layout.longNamesAligned)
    text = "    ";
  text += std::string("--") + row.name;
  if (row.value != nullptr) text += layout.valueSeparator + std::string(row.value);
  return text;
}

// `text`'s lines after the first, each begun with `indent` spaces.
std::string Indented(const char* text, size_t indent) {
  std::string shown;
  for (const char* c = text; *c != '\0'; ++c) {
    shown += *c;
    // An empty line gets no indent, nor does the end of the text, so no line is left with trailing
    // blanks: "a\n\nb" with an indent of 4 becomes "a\n\n    b".
    if (*c == '\n' && c[1] != '\n' && c[1] != '\0') shown.append(indent, ' ');
  }
  return shown;
}

}  // namespace

std::string OptionHelp(const std::vector<OptionRow>& rows, HelpLayout layout) {
  // The widest spelling must be known before the first row is written; lines between options don't
  // count towards it.
  size_t width = 0;
  for (const OptionRow& row : rows)
    if (row.name != nullptr) width = std::max(width, Spelling(row, layout).size());
  std::string help;
  for (const OptionRow& row : rows) {
    if (row.name == nullptr) {
      help += row.help + std::string("\n");
      continue;
    }
    std::string left = "  " + Spelling(row, layout);
    // Two spaces of margin, the widest spelling, two of gap: with "-r, --recursive" (15) the
    // longest, every help text starts after 19 characters.
    left.resize(2 + width + 2, ' ');
    help += left + Indented(row.help, left.size()) + "\n";
  }
  return help;
}

std::string OptionCompletions(const std::vector<OptionRow>& rows) {
  std::string list;
  for (const OptionRow& row : rows) {
    if (row.name == nullptr) continue;
    const std::string value = row.value != nullptr ? std::string(" ") + row.value : "";
    if (row.letter != 0) list += std::string("-") + row.letter + value + "\n";
    list += std::string("--") + row.name + value + "\n";
  }
  return list;
}

int OptionCode(const std::vector<OptionRow>& rows, size_t index) {
  const OptionRow& row = rows[index];
  // The cast keeps a letter's code within 0 to 0xFF whatever the sign of char, so it can't meet a
  // letterless row's: row 3 gives 0x103.
  return row.letter != 0 ? static_cast<unsigned char>(row.letter)
                         : kLongOnlyCode + static_cast<int>(index);
}

std::string OptionLetters(const std::vector<OptionRow>& rows) {
  std::string letters;
  for (const OptionRow& row : rows) {
    if (row.name == nullptr || row.letter == 0) continue;
    letters += row.letter;
    if (row.value != nullptr) letters += ':';
  }
  return letters;
}

std::vector<option> LongOptions(const std::vector<OptionRow>& rows) {
  std::vector<option> options;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].name == nullptr) continue;
    // With a null flag getopt_long returns the code itself, the same for "--recursive" as for
    // "-r". The code takes the index in `rows`, which skipped lines still count in, not the one in
    // `options`.
    options.push_back({rows[i].name, rows[i].value != nullptr ? required_argument : no_argument,
                       nullptr, OptionCode(rows, i)});
  }
  // getopt_long finds the end of the array by this entry alone.
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}
