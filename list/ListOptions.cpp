// SPDX-License-Identifier: MIT
#include "list/ListOptions.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

#include "common/DisplayText.h"

namespace {

enum LongOnly {
  kBoot = 256,
  kSort,
  kJson,
  kFolder,
  kFrom,
  kTo,
  kCc,
  kSubject,
  kStatus,
  kSince,
  kUntil,
  kAttachment,
  kThreads,
  kDuplicates,
  kNoIndex,
};

const option kOptions[] = {
    {"boot", required_argument, nullptr, kBoot},
    {"sort", required_argument, nullptr, kSort},
    {"reverse", no_argument, nullptr, 'r'},
    {"json", no_argument, nullptr, kJson},
    {"all", no_argument, nullptr, 'a'},
    {"width", required_argument, nullptr, 'w'},
    {"folder", required_argument, nullptr, kFolder},
    {"from", required_argument, nullptr, kFrom},
    {"to", required_argument, nullptr, kTo},
    {"cc", required_argument, nullptr, kCc},
    {"subject", required_argument, nullptr, kSubject},
    {"status", required_argument, nullptr, kStatus},
    {"since", required_argument, nullptr, kSince},
    {"until", required_argument, nullptr, kUntil},
    {"attachment", no_argument, nullptr, kAttachment},
    {"threads", no_argument, nullptr, kThreads},
    {"duplicates", no_argument, nullptr, kDuplicates},
    {"no-index", no_argument, nullptr, kNoIndex},
};

// The options that stand for a term of the query: their prefix, and how
// a value becomes the term's (a day for --since and --until).
struct Shorthand {
  int code;
  const char* name;
  const char* prefix;
  const char* before;
  const char* after;
};
const Shorthand kShorthands[] = {
    {kFrom, "from", "from", "", ""},
    {kTo, "to", "to", "", ""},
    {kCc, "cc", "cc", "", ""},
    {kSubject, "subject", "subject", "", ""},
    {kStatus, "status", "status", "", ""},
    {kSince, "since", "date", "", ".."},
    {kUntil, "until", "date", "..", ""},
    {kAttachment, "attachment", "has", "attachment", ""},
    {kDuplicates, "duplicates", "dup", "", ""},
};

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
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || errno != 0 || value < 0) return false;
  *width = value;
  return true;
}

// What the command line gave, before the query is put together.
struct Given {
  std::map<int, std::vector<std::string>> shorthands;  // by option, in order
  std::vector<std::string> words;
};

// Takes the value of one option: not done when it is wrong, the value
// quoted as a terminal shows it.
Done TakeValue(int code, const char* value, ListOptions* options, Given* given) {
  switch (code) {
    case kBoot:
      if (*value == '\0') return Done::Not("option --boot needs a folder");
      options->bootFolder = value;
      return Done();
    case kFolder:
      if (*value == '\0') return Done::Not("option --folder needs a folder");
      options->folders.push_back(value);
      return Done();
    case kSort:
      if (ParseSortKey(value, &options->sort)) return Done();
      return Done::Not("unknown sort key '" + ShownText(value) +
                       "' (when or date, from, subject, size or name)");
    case 'w':
      if (ParseWidth(value, &options->width)) return Done();
      return Done::Not("not a width: '" + ShownText(value) + "'");
    default:
      break;
  }
  for (const Shorthand& shorthand : kShorthands) {
    if (shorthand.code != code) continue;
    given->shorthands[code].push_back(std::string(shorthand.before) + (value ? value : "") +
                                      shorthand.after);
    return Done();
  }
  return Done::Not("unexpected option");
}

// Sets the flag of an option without a value; false for other codes.
bool TakeFlag(int code, ListOptions* options) {
  bool* flag = nullptr;
  switch (code) {
    case 'r':
      flag = &options->reverse;
      break;
    case 'a':
      flag = &options->all;
      break;
    case kJson:
      flag = &options->json;
      break;
    case kThreads:
      flag = &options->threads;
      break;
    case kNoIndex:
      flag = &options->noIndex;
      break;
    default:
      return false;
  }
  *flag = true;
  return true;
}

// Each line of `text` as a terminal shows it.
std::string ShownLines(const std::string& text) {
  std::string shown;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    if (at > 0) shown.push_back('\n');
    shown += ShownText(text.substr(at, end - at));
    at = end + 1;
  }
  return shown;
}

Done FolderWord(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    struct stat st;
    if (word.find(':') == std::string::npos && ::stat(word.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode))
      return Done::Not("'" + ShownText(word) +
                       "' is a folder, and the words after the options "
                       "are the query: list it with --folder " +
                       ShownText(word));
  }
  return Done();
}

Done MakeQuery(const Given& given, int64_t now, ListOptions* options) {
  if (Done folder = FolderWord(given.words); !folder.Ok()) return folder;
  if (Done read = ParseQuery(given.words, now, &options->query); !read.Ok())
    return Done::Not(ShownLines(read.Why()));
  for (const Shorthand& shorthand : kShorthands) {
    const auto values = given.shorthands.find(shorthand.code);
    if (values == given.shorthands.end()) continue;
    // A flag given twice is one term.
    const bool flag = shorthand.code == kAttachment || shorthand.code == kDuplicates;
    const std::vector<std::string> once(values->second.begin(), values->second.begin() + 1);
    if (Done read =
            AddOptionTerms(shorthand.prefix, flag ? once : values->second, now, &options->query);
        !read.Ok())
      return Done::Not("option --" + std::string(shorthand.name) + ": " + ShownText(read.Why()));
  }
  if (options->noIndex && options->query.bodyTerm)
    return Done::Not("body: searches the text through the index, which --no-index leaves out");
  return Done();
}

}  // namespace

Parsed ParseListOptions(int argc, char** argv, ListOptions* options, int64_t now) {
  const ProgramCommandLine commandLine = {
      "inbox-list",
      ListUsage(),
      "inbox-list " INBOX_IMPORT_VERSION "\n",
      "raw:",
      std::vector<option>(std::begin(kOptions), std::end(kOptions)),
      UsageErrorWords::kGetopt};
  Given given;
  const Parsed parsed = ReadCommandLine(
      argc, argv, commandLine,
      [options, &given](int code, const char* value) {
        return TakeFlag(code, options) ? Done() : TakeValue(code, value, options, &given);
      },
      &given.words);
  if (parsed.ExitNow()) return parsed;
  if (Done made = MakeQuery(given, now, options); !made.Ok())
    return Parsed::Exit(SayUsageError(commandLine, made.Why()));
  return parsed;
}

const char* ListUsage() {
  return R"(Usage: inbox-list [--boot DIR] [--folder DIR]... [OPTION]... [QUERY]...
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
      --boot DIR       the folder that stands for the boot volume, as for
                       inbox-import. Default:
                       ${XDG_DATA_HOME:-$HOME/.local/share}/inbox-import/boot.
      --folder DIR     list DIR instead of the inbox; may be repeated.
      --sort KEY       order by when (or date; the default), from, subject,
                       size or name.
  -r, --reverse        the other way round: newest first. (In inbox-import
                       -r is --recursive.)
      --threads        conversations instead of messages: the count, the
                       newest date, the senders and the subject of each
                       thread that holds a message the query matches.
      --duplicates     only copies: messages whose text another has (dup:).
      --json           one JSON object a line with the path ("file", and
                       "file_bytes" in base64 when it is not UTF-8) and
                       every attribute under its own name, as stored;
                       "decoded" holds the sender and subject decoded.
  -a, --all            files of every type, not only text/x-email.
  -w, --width N        cut lines to N columns (0: never). Default: the
                       terminal's width on a terminal, no cut otherwise.
      --no-index       read every file, without the index (no body:).
  -h, --help           show this text and exit.
      --version        show the version and exit.

Shorthands for terms of the query (a repeated one is an "or" of its values):
      --from WORDS     from:WORDS
      --to WORDS       to:WORDS (To or Cc)
      --cc WORDS       cc:WORDS
      --subject WORDS  subject:WORDS
      --status STATUS  status:STATUS
      --since DATE     date:DATE..
      --until DATE     date:..DATE
      --attachment     has:attachment

The index of each folder is a cache, in
${XDG_CACHE_HOME:-$HOME/.cache}/inbox-import: the files that are new or
changed since the last listing are read again, so it always lists what
reading every file lists. Deleting it loses nothing.

Exit status: 0 when everything was read, 1 when a folder, a file or an
attribute could not be (it is named on standard error; files are listed
with what could be read), 2 for a wrong command line or query.
)";
}
