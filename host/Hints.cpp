#include "Hints.h"

namespace {

const char* Files(int64_t count) { return count == 1 ? "file" : "files"; }

}  // namespace

void PrintHints(const HintCounts& counts, FILE* out) {
  if (counts.lineFeedsOnly > 0)
    fprintf(out,
            "inbox-import: %lld %s had line feeds but no carriage returns, so their header "
            "values came out empty or run together; --crlf hands such files over with CR LF "
            "line ends\n",
            static_cast<long long>(counts.lineFeedsOnly), Files(counts.lineFeedsOnly));
  if (counts.mboxLooks > 0)
    fprintf(out,
            "inbox-import: %lld %s like an mbox (messages each after a \"From \" line) and "
            "became one message%s; --mbox converts the messages one by one\n",
            static_cast<long long>(counts.mboxLooks),
            counts.mboxLooks == 1 ? "file looked" : "files looked",
            counts.mboxLooks == 1 ? "" : " each");
  if (counts.folders > 0)
    fprintf(out, "inbox-import: %lld %s; -r converts the files under %s\n",
            static_cast<long long>(counts.folders),
            counts.folders == 1 ? "folder was named, which the add-on cannot convert"
                                : "folders were named, which the add-on cannot convert",
            counts.folders == 1 ? "it" : "them");
}
