// SPDX-License-Identifier: MIT
#include "list/ListOptions.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "common/DisplayText.h"

namespace {

// The options that stand for a term of the query: their prefix, and how
// a value becomes the term's (a day for --since and --until).
struct Shorthand {
  // Must equal the option's name in kOptions: TakeShorthand finds the row by it and keeps the
  // values under it.
  const char* name;
  const char* prefix;
  // Put in front of the value, as `after` is put behind it: --since 2024 becomes "2024..", --until
  // 2024 becomes "..2024", and --attachment, which has no value, becomes "attachment".
  const char* before;
  const char* after;
  bool flag;  // given twice, one term
};
// MakeQuery goes through the rows in this order, whatever the order on the command line, so it
// also decides which faulty shorthand is reported first.
const Shorthand kShorthands[] = {
    {"from", "from", "", "", false},     {"to", "to", "", "", false},
    {"cc", "cc", "", "", false},         {"subject", "subject", "", "", false},
    {"status", "status", "", "", false}, {"since", "date", "", "..", false},
    {"until", "date", "..", "", false},  {"attachment", "has", "attachment", "", true},
    {"duplicates", "dup", "", "", true},
};

// Names must match whole and in lower case; *key keeps its value when none does.
bool ParseSortKey(const char* text, SortKey* key) {
  static const struct {
    const char* name;
    SortKey key;
  } kKeys[] = {{"when", SortKey::kWhen},       {"date", SortKey::kWhen}, {"from", SortKey::kFrom},
               {"subject", SortKey::kSubject}, {"size", SortKey::kSize}, {"name", SortKey::kName}};
  for (const auto& entry : kKeys) {
    if (std::strcmp(text, entry.name) == 0) {
      *key = entry.key;
      return true;
    }
  }
  return false;
}

bool ParseWidth(const char* text, long* width) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise turn down a good number.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // An empty text needs its own test, as strtol stops at its closing NUL and gives 0. "80x" fails
  // at the x, "-1" for being below 0, and a number too large for a long through errno; "0" passes.
  if (*text == '\0' || *end != '\0' || errno != 0 || value < 0) return false;
  *width = value;
  return true;
}

// What the command line gave, before the query is put together.
struct Given {
  // Not owned. Plain options are written here as they are read; shorthands and words wait for
  // MakeQuery, which builds the query from them.
  ListOptions* options;
  std::map<std::string, std::vector<std::string>> shorthands;  // by option, in order
  std::vector<std::string> words;
};

// Takes the shorthand option `name` with its value (null for a flag).
Done TakeShorthand(Given* given, const char* name, const char* value) {
  for (const Shorthand& shorthand : kShorthands) {
    if (std::strcmp(shorthand.name, name) != 0) continue;
    // Added behind the option's earlier values, so that a repeated option reaches AddOptionTerms
    // as one list. A flag's null value adds nothing between `before` and `after`.
    given->shorthands[name].push_back(std::string(shorthand.before) + (value ? value : "") +
                                      shorthand.after);
    return Done();
  }
  // Reached only when kOptions passes a name that has no row in kShorthands, so a new shorthand
  // needs an entry in both tables.
  return Done::Not("unexpected option");
}

Done TakeFolder(const char* value, const char* option, std::string* folder) {
  if (*value == '\0') return Done::Not(std::string("option '--") + option + "' needs a folder");
  *folder = value;
  return Done();
}

// A repeated option overwrites the earlier key, so the last one counts; an unknown key leaves the
// earlier one in place.
Done TakeSort(Given* given, const char* value) {
  if (ParseSortKey(value, &given->options->sort)) return Done();
  return Done::Not("unknown sort key '" + ShownText(value) +
                   "' (when or date, from, subject, size or name)");
}

Done TakeWidth(Given* given, const char* value) {
  if (ParseWidth(value, &given->options->width)) return Done();
  return Done::Not("not a width: '" + ShownText(value) + "'");
}

// What --help says before the options and after them.
constexpr char kUsage[] = R"(Usage: inbox-list [--boot DIR] [--folder DIR]... [OPTION]... [QUERY]...
Lists the mail messages of the inbox (BOOT/home/mail/in, or each --folder),
one line each, oldest first: the status, the date in the local time zone
("-" for none), the sender, the subject, and "@" for an attachment;
encoded words shown decoded. With a QUERY, only the messages it matches.
Only reads the folders: nothing in them is ever written.

Query (the words after the options; "and" is implied):
  from:WORDS  to:WORDS (To or Cc)  cc:WORDS  subject:WORDS  body:WORDS
  id:MESSAGE-ID  status:STATUS  is:unread  has:attachment  dup: (a copy)
  date:DATE or date:DATE..DATE (either end open), DATE being YYYY,
  YYYY-MM, YYYY-MM-DD, today, yesterday, or Nd, Nw, Nm, Ny ago
  a bare WORD or "quoted phrase": the sender, the subject or the text
  or, and, not, -TERM (after --), ( ); a value with * or ? is a glob of
  the whole value. Example: from:ada subject:'engine meeting' date:2w..

Options:
)";
constexpr char kUsageEnd[] = R"(
The index of each folder is a cache, in
${XDG_CACHE_HOME:-$HOME/.cache}/inbox-import: the files that are new or
changed since the last listing are read again, so it always lists what
reading every file lists. Deleting it loses nothing.

Exit status: 0 when everything was read, 1 when a folder, a file, an
attribute or the texts of a query could not be (it is named on standard
error; files are listed with what could be read), 2 for a wrong command
line or query.
)";

// Every option, in the order --help shows them, the shorthands last.
const OptionEntry<Given> kOptions[] = {
    {{0, "boot", "DIR",
      "the folder that stands for the boot volume, as for\n"
      "inbox-import. Default:\n"
      "${XDG_DATA_HOME:-$HOME/.local/share}/inbox-import/boot."},
     [](Given* g, const char* v) { return TakeFolder(v, "boot", &g->options->bootFolder); }},
    {{0, "folder", "DIR", "list DIR instead of the inbox; may be repeated."},
     [](Given* g, const char* v) {
       // Taken into a local first, so that an empty value adds no entry to the list.
       std::string folder;
       const Done taken = TakeFolder(v, "folder", &folder);
       if (taken.Ok()) g->options->folders.push_back(folder);
       return taken;
     }},
    {{0, "sort", "KEY",
      "order by when (or date; the default), from, subject,\n"
      "size or name."},
     TakeSort},
    {{'r', "reverse", nullptr,
      "the other way round: newest first. (In inbox-import\n"
      "-r is --recursive.)"},
     [](Given* g, const char*) { return g->options->reverse = true, Done(); }},
    {{0, "threads", nullptr,
      "conversations instead of messages: the count, the\n"
      "newest date, the senders and the subject of each\n"
      "thread that holds a message the query matches."},
     [](Given* g, const char*) { return g->options->threads = true, Done(); }},
    {{0, "duplicates", nullptr, "only copies: messages whose text another has (dup:)."},
     [](Given* g, const char* v) { return TakeShorthand(g, "duplicates", v); }},
    {{0, "json", nullptr,
      "one JSON object a line with the path (\"file\", and\n"
      "\"file_bytes\" in base64 when it is not UTF-8) and\n"
      "every attribute under its own name, as stored;\n"
      "\"decoded\" holds the sender and subject decoded."},
     [](Given* g, const char*) { return g->options->json = true, Done(); }},
    {{'a', "all", nullptr, "files of every type, not only text/x-email."},
     [](Given* g, const char*) { return g->options->all = true, Done(); }},
    {{'w', "width", "N",
      "cut lines to N columns (0: never). Default: the\n"
      "terminal's width on a terminal, no cut otherwise."},
     TakeWidth},
    {{0, "no-index", nullptr, "read every file, without the index (no body:)."},
     [](Given* g, const char*) { return g->options->noIndex = true, Done(); }},
    {{'h', kHelpName, nullptr, "show this text and exit."}, nullptr},
    {{0, kVersionName, nullptr, "show the version and exit."}, nullptr},
    {{0, nullptr, nullptr,
      "\n"
      "Shorthands for terms of the query (a repeated one is an \"or\" of its values):"},
     nullptr},
    {{0, "from", "WORDS", "from:WORDS"},
     [](Given* g, const char* v) { return TakeShorthand(g, "from", v); }},
    {{0, "to", "WORDS", "to:WORDS (To or Cc)"},
     [](Given* g, const char* v) { return TakeShorthand(g, "to", v); }},
    {{0, "cc", "WORDS", "cc:WORDS"},
     [](Given* g, const char* v) { return TakeShorthand(g, "cc", v); }},
    {{0, "subject", "WORDS", "subject:WORDS"},
     [](Given* g, const char* v) { return TakeShorthand(g, "subject", v); }},
    {{0, "status", "STATUS", "status:STATUS"},
     [](Given* g, const char* v) { return TakeShorthand(g, "status", v); }},
    {{0, "since", "DATE", "date:DATE.."},
     [](Given* g, const char* v) { return TakeShorthand(g, "since", v); }},
    {{0, "until", "DATE", "date:..DATE"},
     [](Given* g, const char* v) { return TakeShorthand(g, "until", v); }},
    {{0, "attachment", nullptr, "has:attachment"},
     [](Given* g, const char* v) { return TakeShorthand(g, "attachment", v); }},
};

// Reading the command line, reporting a usage error and printing the usage share this one
// description, built at the first call.
const ProgramCommandLine& ListCommandLine() {
  static const ProgramCommandLine commandLine = {
      "inbox-list", "inbox-list " INBOX_IMPORT_VERSION "\n", kUsage, RowsOf(kOptions), kUsageEnd,
      {true, ' '}};
  return commandLine;
}

// Each line of `text` as a terminal shows it.
std::string ShownLines(const std::string& text) {
  std::string shown;
  size_t at = 0;
  // The test is <= so that the empty line after a closing line feed gets its turn: for "a\n" the
  // second round starts at 2, the size, and adds just the line feed. An empty text takes one round
  // and stays empty.
  while (at <= text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    if (at > 0) shown.push_back('\n');
    shown += ShownText(text.substr(at, end - at));
    at = end + 1;
  }
  return shown;
}

// Turns down a query word that names an existing folder, as in "inbox-list mail" run where mail is
// a folder; it would otherwise be taken as a word to search for.
Done FolderWord(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    struct stat st;
    // A word with a colon is left to the query parser even when a folder bears that name. stat
    // follows links, so a link to a folder counts as one; when stat fails, the word stays part of
    // the query.
    if (word.find(':') == std::string::npos && ::stat(word.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode))
      return Done::Not("'" + ShownText(word) +
                       "' is a folder, and the words after the options "
                       "are the query: list it with --folder " +
                       ShownText(word));
  }
  return Done();
}

// Runs once the whole command line is read, as it needs every value of each shorthand and the
// final noIndex. ParseQuery takes the words first, and AddOptionTerms then works on that same
// query; the first failure ends the work, so after one the query may be only partly built.
Done MakeQuery(const Given& given, int64_t now, ListOptions* options) {
  if (Done folder = FolderWord(given.words); !folder.Ok()) return folder;
  if (Done read = ParseQuery(given.words, now, &options->query); !read.Ok())
    return Done::Not(ShownLines(read.Why()));
  for (const Shorthand& shorthand : kShorthands) {
    const auto values = given.shorthands.find(shorthand.name);
    // An entry found here holds at least one value, since TakeShorthand creates it only while
    // adding one; taking begin() + 1 below relies on that.
    if (values == given.shorthands.end()) continue;
    // A flag given twice is one term.
    const std::vector<std::string> once(values->second.begin(), values->second.begin() + 1);
    if (Done read = AddOptionTerms(shorthand.prefix, shorthand.flag ? once : values->second, now,
                                   &options->query);
        !read.Ok())
      return Done::Not("option --" + std::string(shorthand.name) + ": " + ShownText(read.Why()));
  }
  // Tested here rather than when --no-index is read, so that it holds wherever the option stood on
  // the command line.
  if (options->noIndex && options->query.bodyTerm)
    return Done::Not("body: searches the text through the index, which --no-index leaves out");
  return Done();
}

}  // namespace

// Two steps: ReadCommandLine fills `given` through the takers in kOptions, then MakeQuery turns
// what was gathered into the query, with `now` passed on for its dates. When the result says to
// exit, the options may be incomplete and the query unbuilt.
Parsed ParseListOptions(int argc, char** argv, ListOptions* options, int64_t now) {
  Given given{options, {}, {}};
  const Parsed parsed =
      ReadCommandLine(argc, argv, ListCommandLine(), TakerOf(kOptions, &given), &given.words);
  if (parsed.ExitNow()) return parsed;
  if (Done made = MakeQuery(given, now, options); !made.Ok())
    return Parsed::Exit(SayUsageError(ListCommandLine(), made.Why()));
  return parsed;
}

// The string is static so that the returned pointer stays valid after the call; callers must not
// free it.
const char* ListUsage() {
  static const std::string usage = UsageText(ListCommandLine());
  return usage.c_str();
}
