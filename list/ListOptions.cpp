// SPDX-License-Identifier: MIT
#include "list/ListOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "common/DisplayText.h"

namespace {

enum LongOnly {
  kBoot = 256,
  kSort,
  kJson,
  kFrom,
  kTo,
  kSubject,
  kStatus,
  kSince,
  kUntil,
  kAttachment,
  kNoIndex,
};

const option kOptions[] = {
    {"boot", required_argument, nullptr, kBoot},
    {"sort", required_argument, nullptr, kSort},
    {"reverse", no_argument, nullptr, 'r'},
    {"json", no_argument, nullptr, kJson},
    {"all", no_argument, nullptr, 'a'},
    {"width", required_argument, nullptr, 'w'},
    {"from", required_argument, nullptr, kFrom},
    {"to", required_argument, nullptr, kTo},
    {"subject", required_argument, nullptr, kSubject},
    {"status", required_argument, nullptr, kStatus},
    {"since", required_argument, nullptr, kSince},
    {"until", required_argument, nullptr, kUntil},
    {"attachment", no_argument, nullptr, kAttachment},
    {"no-index", no_argument, nullptr, kNoIndex},
};

bool ParseSortKey(const char* text, SortKey* key) {
  static const struct {
    const char* name;
    SortKey key;
  } kKeys[] = {{"when", SortKey::kWhen},
               {"from", SortKey::kFrom},
               {"subject", SortKey::kSubject},
               {"size", SortKey::kSize},
               {"name", SortKey::kName}};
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

Done TakeDay(int code, const char* value, Filters* filters) {
  int64_t start = 0, next = 0;
  if (!ParseLocalDay(value, &start, &next))
    return Done::Not("not a day (YYYY-MM-DD): '" + ShownText(value) + "'");
  if (code == kSince)
    filters->since = start;
  else
    filters->before = next;
  return Done();
}

// Takes the value of one option: not done when it is wrong, the value
// quoted as a terminal shows it.
Done TakeValue(int code, const char* value, ListOptions* options) {
  Filters& filters = options->filters;
  switch (code) {
    case kBoot:
      if (*value == '\0') return Done::Not("option --boot needs a folder");
      options->bootFolder = value;
      return Done();
    case kSort:
      if (ParseSortKey(value, &options->sort)) return Done();
      return Done::Not("unknown sort key '" + ShownText(value) +
                       "' (when, from, subject, size or name)");
    case 'w':
      if (ParseWidth(value, &options->width)) return Done();
      return Done::Not("not a width: '" + ShownText(value) + "'");
    case kFrom:
      filters.from = value;
      return Done();
    case kTo:
      filters.to = value;
      return Done();
    case kSubject:
      filters.subject = value;
      return Done();
    case kStatus:
      filters.status = value;
      return Done();
    case kSince:
    case kUntil:
      return TakeDay(code, value, &filters);
    default:
      return Done::Not("unexpected option");
  }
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
    case kAttachment:
      flag = &options->filters.attachment;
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

}  // namespace

Parsed ParseListOptions(int argc, char** argv, ListOptions* options) {
  const ProgramCommandLine commandLine = {
      "inbox-list",
      ListUsage(),
      "inbox-list " INBOX_IMPORT_VERSION "\n",
      "raw:",
      std::vector<option>(std::begin(kOptions), std::end(kOptions)),
      UsageErrorWords::kShort};
  return ReadCommandLine(
      argc, argv, commandLine,
      [options](int code, const char* value) {
        return TakeFlag(code, options) ? Done() : TakeValue(code, value, options);
      },
      &options->folders);
}

const char* ListUsage() {
  return R"(Usage: inbox-list [--boot DIR] [OPTION]... [FOLDER]...
Lists the mail messages in each FOLDER (by default the inbox
BOOT/home/mail/in), one line each, oldest first: the status, the date in
the local time zone ("-" for none), the sender, the subject, and "@" for an
attachment; encoded words in the sender and the subject shown decoded.
Only reads the folders: nothing in them is ever written.

Options:
      --boot DIR       the folder that stands for the boot volume, as for
                       inbox-import. Default:
                       ${XDG_DATA_HOME:-$HOME/.local/share}/inbox-import/boot.
      --sort KEY       order by when (the default), from, subject, size or
                       name.
  -r, --reverse        the other way round: newest first.
      --json           one JSON object a line with the path ("file") and
                       every attribute under its own name, as stored;
                       "decoded" holds the sender and subject decoded.
  -a, --all            files of every type, not only text/x-email.
  -w, --width N        cut lines to N columns (0: never). Default: the
                       terminal's width on a terminal, no cut otherwise.
      --no-index       read every file, without the index.
  -h, --help           show this text and exit.
      --version        show the version and exit.

Filters (all of those given must hold; GLOBs are shell patterns matched
against the whole value, letter case ignored):
      --from GLOB      MAIL:from matches, as stored or decoded.
      --to GLOB        MAIL:to matches.
      --subject GLOB   MAIL:subject matches, as stored or decoded.
      --status STATUS  MAIL:status is STATUS (letter case ignored).
      --since DATE     from that day (YYYY-MM-DD, local time) on.
      --until DATE     up to the end of that day.
      --attachment     only messages with an attachment.

The index of each folder is a cache, in
${XDG_CACHE_HOME:-$HOME/.cache}/inbox-import: the files that are new or
changed since the last listing are read again, so it always lists what
reading every file lists. Deleting it loses nothing.

Exit status: 0 when everything was read, 1 when a folder, a file or an
attribute could not be (it is named on standard error; files are listed
with what could be read), 2 for a wrong command line.
)";
}
