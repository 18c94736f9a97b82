#include "Hints.h"

#include <string>

namespace {

const char* Files(int64_t count) { return count == 1 ? "file" : "files"; }

}  // namespace

void SayHints(const HintCounts& counts, Console& console) {
  if (counts.lineFeedsOnly > 0)
    console.Say(std::to_string(counts.lineFeedsOnly) + " " + Files(counts.lineFeedsOnly) +
                " had line feeds but no carriage returns, so their header values came out empty "
                "or run together; --crlf hands such files over with CR LF line ends");
  if (counts.mboxLooks > 0)
    console.Say(std::to_string(counts.mboxLooks) +
                (counts.mboxLooks == 1 ? " file looked" : " files looked") +
                " like an mbox (messages each after a \"From \" line) and became one message" +
                (counts.mboxLooks == 1 ? "" : " each") +
                "; --mbox converts the messages one by one");
  if (counts.folders > 0)
    console.Say(std::to_string(counts.folders) +
                (counts.folders == 1 ? " folder was named, which the add-on cannot convert"
                                     : " folders were named, which the add-on cannot convert") +
                "; -r converts the files under " + (counts.folders == 1 ? "it" : "them"));
}
