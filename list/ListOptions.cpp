// SPDX-License-Identifier: MIT
#include "list/ListOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/DisplayText.h"

namespace {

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

// Takes --since (`since`) or --until.
Done TakeDay(bool since, const char* value, Filters* filters) {
  int64_t start = 0, next = 0;
  if (!ParseLocalDay(value, &start, &next))
    return Done::Not("not a day (YYYY-MM-DD): '" + ShownText(value) + "'");
  if (since)
    filters->since = start;
  else
    filters->before = next;
  return Done();
}

Done TakeSort(ListOptions* options, const char* value) {
  if (ParseSortKey(value, &options->sort)) return Done();
  return Done::Not("unknown sort key '" + ShownText(value) +
                   "' (when, from, subject, size or name)");
}

Done TakeWidth(ListOptions* options, const char* value) {
  if (ParseWidth(value, &options->width)) return Done();
  return Done::Not("not a width: '" + ShownText(value) + "'");
}

// What --help says before the options and after them.
constexpr char kUsage[] = R"(Usage: inbox-list [--boot DIR] [OPTION]... [FOLDER]...
Lists the mail messages in each FOLDER (by default the inbox
BOOT/home/mail/in), one line each, oldest first: the status, the date in
the local time zone ("-" for none), the sender, the subject, and "@" for an
attachment; encoded words in the sender and the subject shown decoded.
Only reads the folders: nothing in them is ever written.

Options:
)";
constexpr char kUsageEnd[] = R"(
The index of each folder is a cache, in
${XDG_CACHE_HOME:-$HOME/.cache}/inbox-import: the files that are new or
changed since the last listing are read again, so it always lists what
reading every file lists. Deleting it loses nothing.

Exit status: 0 when everything was read, 1 when a folder, a file or an
attribute could not be (it is named on standard error; files are listed
with what could be read), 2 for a wrong command line.
)";

// Every option, in the order --help shows them, the filters last.
const OptionEntry<ListOptions> kOptions[] = {
    {{0, "boot", "DIR",
      "the folder that stands for the boot volume, as for\n"
      "inbox-import. Default:\n"
      "${XDG_DATA_HOME:-$HOME/.local/share}/inbox-import/boot."},
     [](ListOptions* o, const char* v) {
       if (*v == '\0') return Done::Not("option '--boot' needs a folder");
       o->bootFolder = v;
       return Done();
     }},
    {{0, "sort", "KEY",
      "order by when (the default), from, subject, size or\n"
      "name."},
     TakeSort},
    {{'r', "reverse", nullptr, "the other way round: newest first."},
     [](ListOptions* o, const char*) { return o->reverse = true, Done(); }},
    {{0, "json", nullptr,
      "one JSON object a line with the path (\"file\") and\n"
      "every attribute under its own name, as stored;\n"
      "\"decoded\" holds the sender and subject decoded."},
     [](ListOptions* o, const char*) { return o->json = true, Done(); }},
    {{'a', "all", nullptr, "files of every type, not only text/x-email."},
     [](ListOptions* o, const char*) { return o->all = true, Done(); }},
    {{'w', "width", "N",
      "cut lines to N columns (0: never). Default: the\n"
      "terminal's width on a terminal, no cut otherwise."},
     TakeWidth},
    {{0, "no-index", nullptr, "read every file, without the index."},
     [](ListOptions* o, const char*) { return o->noIndex = true, Done(); }},
    {{'h', kHelpName, nullptr, "show this text and exit."}, nullptr},
    {{0, kVersionName, nullptr, "show the version and exit."}, nullptr},
    {{0, nullptr, nullptr,
      "\n"
      "Filters (all of those given must hold; GLOBs are shell patterns matched\n"
      "against the whole value, letter case ignored):"},
     nullptr},
    {{0, "from", "GLOB", "MAIL:from matches, as stored or decoded."},
     [](ListOptions* o, const char* v) { return o->filters.from = v, Done(); }},
    {{0, "to", "GLOB", "MAIL:to matches."},
     [](ListOptions* o, const char* v) { return o->filters.to = v, Done(); }},
    {{0, "subject", "GLOB", "MAIL:subject matches, as stored or decoded."},
     [](ListOptions* o, const char* v) { return o->filters.subject = v, Done(); }},
    {{0, "status", "STATUS", "MAIL:status is STATUS (letter case ignored)."},
     [](ListOptions* o, const char* v) { return o->filters.status = v, Done(); }},
    {{0, "since", "DATE", "from that day (YYYY-MM-DD, local time) on."},
     [](ListOptions* o, const char* v) { return TakeDay(true, v, &o->filters); }},
    {{0, "until", "DATE", "up to the end of that day."},
     [](ListOptions* o, const char* v) { return TakeDay(false, v, &o->filters); }},
    {{0, "attachment", nullptr, "only messages with an attachment."},
     [](ListOptions* o, const char*) { return o->filters.attachment = true, Done(); }},
};

const ProgramCommandLine& ListCommandLine() {
  static const ProgramCommandLine commandLine = {
      "inbox-list", "inbox-list " INBOX_IMPORT_VERSION "\n", kUsage, RowsOf(kOptions), kUsageEnd,
      {true, ' '}};
  return commandLine;
}

}  // namespace

Parsed ParseListOptions(int argc, char** argv, ListOptions* options) {
  return ReadCommandLine(argc, argv, ListCommandLine(), TakerOf(kOptions, options),
                         &options->folders);
}

const char* ListUsage() {
  static const std::string usage = UsageText(ListCommandLine());
  return usage.c_str();
}
