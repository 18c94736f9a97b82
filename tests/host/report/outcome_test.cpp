// SPDX-License-Identifier: MIT
// What the host learns of each item: the recorder's reading of what the
// storage classes tell, the words of each reason, and the walk over a
// selection with the converter in this process.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "host/SelectionWalk.h"
#include "host/TraceOutput.h"
#include "host/report/Console.h"
#include "host/report/OutcomeRecorder.h"
#include "host/report/RunOutput.h"
#include "host/report/RunReport.h"
#include "host/selection/Selection.h"
#include "platform/Message.h"
#include "platform/RunWatcher.h"
#include "tests/support/MessageText.h"
#include "tests/support/TestSupport.h"

namespace {

// How the words of a reason are made: a table word alone for a file that
// could not be opened or read, the step's words before it for the inbox
// file, the cause in words of its own (or the system's, made to follow a
// colon) when the table has none. One row of each kind; the table itself
// is not copied here.
TEST(FailureWordsTest, EachFailureHasItsWords) {
  const struct {
    FailedStep step;
    status_t status;
    bool noFreeInodes;
    const char* words;
  } cases[] = {
      {FailedStep::kOpen, B_ENTRY_NOT_FOUND, false, "not found"},
      {FailedStep::kOpen, StatusFromErrno(EMFILE), false,
       "could not be opened: too many open files"},
      {FailedStep::kOpen, StatusFromErrno(EIO), false, "could not be opened: input/output error"},
      {FailedStep::kLoad, B_FILE_TOO_LARGE, false, "too large"},
      {FailedStep::kLoad, StatusFromErrno(EIO), false, "could not be read: input/output error"},
      {FailedStep::kCreate, StatusFromErrno(EMFILE), false,
       "could not be created: too many open files"},
      {FailedStep::kCreate, StatusFromErrno(ENFILE), false,
       "could not be created: too many open files in the system"},
      {FailedStep::kCreate, B_DEVICE_FULL, true, "could not be created: no free inodes"},
      {FailedStep::kCreate, B_DEVICE_FULL, false, "could not be created: no space left on device"},
      {FailedStep::kCreate, B_ENTRY_NOT_FOUND, false,
       "could not be created: the inbox folder is gone"},
      {FailedStep::kCreate, StatusFromErrno(EROFS), false,
       "could not be created: read-only file system"},
      {FailedStep::kCreate, StatusFromErrno(EDQUOT), false,
       "could not be created: disk quota exceeded"},
      {FailedStep::kWrite, B_DEVICE_FULL, false, "could not be written: no space left on device"},
      {FailedStep::kWrite, B_DEVICE_FULL, true, "could not be written: no free inodes"},
      {FailedStep::kWrite, B_FILE_TOO_LARGE, false,
       "could not be written: larger than the file size limit"},
      {FailedStep::kWrite, B_ERROR, false, "could not be written: general error"},
  };
  for (const auto& c : cases) {
    ItemFailure failure;
    failure.step = c.step;
    failure.status = c.status;
    failure.noFreeInodes = c.noFreeInodes;
    EXPECT_EQ(FailureInWords(failure), c.words) << StatusText(c.status);
  }
  EXPECT_EQ(FailureInWords(std::nullopt), "not converted, for a reason the add-on did not tell");
}

TEST(OutcomeRecorderTest, TheFirstFailureOfAnItemIsItsReasonUnlessTheFileWasPublished) {
  OutcomeRecorder recorder("/nonexistent-inbox");
  // Heard outside an item: nobody's.
  recorder.SourceOpened("/mail/a", B_ENTRY_NOT_FOUND);
  recorder.BeginItem();
  ItemOutcome outcome = recorder.EndItem();
  EXPECT_FALSE(outcome.converted);
  EXPECT_FALSE(outcome.failure) << "a failure heard before the item began";

  recorder.BeginItem();
  recorder.SourceOpened("/mail/a", B_OK);
  recorder.SourceSized(118);
  recorder.NewFileFailed(NewFileStep::kWrite, B_DEVICE_FULL);
  recorder.NewFileFailed(NewFileStep::kCreate, B_PERMISSION_DENIED);  // the clean-up's
  outcome = recorder.EndItem();
  EXPECT_FALSE(outcome.converted);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->step, FailedStep::kWrite);
  EXPECT_EQ(outcome.failure->status, B_DEVICE_FULL);
  EXPECT_EQ(outcome.sourceBytes, 118);

  recorder.BeginItem();
  recorder.SourceOpened("/mail/b", B_OK);
  recorder.FilePublished("/boot/home/mail/in/B _0");
  outcome = recorder.EndItem();
  EXPECT_TRUE(outcome.converted);
  EXPECT_EQ(outcome.sourceBytes, -1) << "nothing of the item before";

  recorder.FilePublished("/boot/home/mail/in/C _0");  // outside an item
  recorder.BeginItem();
  EXPECT_FALSE(recorder.EndItem().converted);
}

// The host's walk over the selection of `paths`, as a run makes it: it
// reports to an output of its own on standard error, which draws no
// progress, and writes the trace it is given.
struct HostWalk {
  HostWalk(const std::vector<std::string>& paths, const ReadingOptions& options,
           const std::string& inbox, TraceOutput& trace)
      : output(ProgressLine::Drawing::kNone),
        selection(options, std::make_unique<PathClassifier>(TraceFiles(), false), output,
                  output.Tally()),
        recorder(inbox) {
    selection.AddPaths(PathArguments(paths));
    output.BeginWalk(inbox, selection.Total(), trace);
    walk = std::make_unique<SelectionWalk>(selection, recorder, output, trace);
  }

  ConsoleOutput output;
  Selection selection;
  OutcomeRecorder recorder;
  std::unique_ptr<SelectionWalk> walk;
};

// A trace that goes nowhere; null (and a failure) when it cannot be had.
std::unique_ptr<TraceOutput> NoTrace() {
  Made<std::unique_ptr<TraceOutput>> trace = TraceOutput::Open(TraceTarget::kNowhere, "");
  EXPECT_TRUE(trace.Ok()) << trace.Why();
  return trace.Ok() ? trace.Take() : nullptr;
}

// Hands the walk's items to the converter in this process, as the add-on
// is handed a selection, with the recorder hearing what the storage classes
// tell; `source` answers the converter for the walk. Leaves what the
// converter printed in `*traceText`.
void ConvertThroughWalk(HostWalk& host, const BMessage::RefSource& source, std::string* traceText) {
  BMessage message(B_REFS_RECEIVED);
  ASSERT_EQ(message.SetRefSource("refs", source), B_OK);
  StdoutCapture capture;
  SetRunWatcher(&host.recorder);
  {
    MailConverter converter;
    converter.RefsReceived(&message);
  }
  SetRunWatcher(nullptr);
  host.walk->Finish();
  *traceText = capture.Finish();
}

// What the report prints, in `*text`.
void PrintReport(const RunReport& report, std::string* text) {
  FILE* printed = tmpfile();
  ASSERT_NE(printed, nullptr);
  Console console(printed);
  report.Print(console);
  rewind(printed);
  char block[1024];
  for (size_t got; (got = fread(block, 1, sizeof(block), printed)) > 0;) text->append(block, got);
  fclose(printed);
}

class SelectionWalkTest : public TempFolderTest {};

// The walk the host makes, with the converter itself in this process.
TEST_F(SelectionWalkTest, EachItemsOutcomeGoesToTheReportAndItsBytesToTheProgress) {
  const std::string first = WriteFile("first.eml", MessageFromSender("First"));
  const std::string last = WriteFile("last.eml", MessageFromSender("Last"));
  ASSERT_EQ(::mkdir(PathOf("folder").c_str(), 0755), 0);
  std::unique_ptr<TraceOutput> trace = NoTrace();
  ASSERT_NE(trace, nullptr);
  HostWalk host({first, PathOf("missing.eml"), PathOf("folder"), last}, ReadingOptions(), Inbox(),
                *trace);

  std::vector<int32> asked;
  std::string traceText;
  ASSERT_NO_FATAL_FAILURE(ConvertThroughWalk(
      host,
      [&host, &asked](int32 index, entry_ref* ref) {
        asked.push_back(index);
        return host.walk->Item(index, ref);
      },
      &traceText));

  EXPECT_EQ(asked, (std::vector<int32>{0, 1, 2, 3, 4}));
  EXPECT_EQ(host.output.Report().Total(), 4);
  EXPECT_EQ(host.walk->Done(), 4);
  EXPECT_EQ(host.walk->Bytes(), static_cast<int64_t>(MessageFromSender("First").size() +
                                                     MessageFromSender("Last").size()));
  std::string printed;
  ASSERT_NO_FATAL_FAILURE(PrintReport(host.output.Report(), &printed));
  EXPECT_EQ(printed, "inbox-import: 2 of 4 converted into " + Inbox() +
                         "\ninbox-import: " + PathOf("missing.eml") +
                         ": not found\ninbox-import: " + PathOf("folder") + ": a folder\n");
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"First _0", "Last _0"}));
  EXPECT_EQ(traceText.rfind("Started\n", 0), 0u) << "the trace is the converter's own";
}

// An mbox's messages are items of their own, each made when the add-on
// asks; what the host refuses itself is reported in its place and never
// reaches the add-on.
TEST_F(SelectionWalkTest, MessagesOfAnMboxAndRefusedItemsAreReportedInTheirPlace) {
  const std::string mbox = WriteFile("inbox", "From a\n" + MessageFromSender("Ann") +
                                                  "\nFrom b\n\nFrom c\n" + MessageFromSender("Cy"));
  const std::string text = WriteFile("text.eml", MessageFromSender("Text"));
  ReadingOptions options;
  options.mbox = true;
  std::unique_ptr<TraceOutput> trace = NoTrace();
  ASSERT_NE(trace, nullptr);
  HostWalk host({mbox, text}, options, Inbox(), *trace);
  EXPECT_EQ(host.selection.Total(), std::nullopt) << "an mbox's messages are not counted ahead";

  std::vector<std::string> handed;
  std::string traceText;
  ASSERT_NO_FATAL_FAILURE(ConvertThroughWalk(
      host,
      [&host, &handed](int32 index, entry_ref* ref) {
        const status_t status = host.walk->Item(index, ref);
        if (status == B_OK) handed.push_back(ref->path.String());
        return status;
      },
      &traceText));

  ASSERT_EQ(handed.size(), 2u) << "the two messages, and nothing refused";
  for (const std::string& path : handed) EXPECT_EQ(path.rfind("/proc/self/fd/", 0), 0u) << path;
  EXPECT_EQ(host.output.Report().Total(), 4);
  EXPECT_EQ(host.walk->Done(), 4);
  std::string printed;
  ASSERT_NO_FATAL_FAILURE(PrintReport(host.output.Report(), &printed));
  EXPECT_EQ(printed, "inbox-import: 2 of 4 converted into " + Inbox() + "\ninbox-import: " + mbox +
                         ", message 2: empty message; nothing to convert\ninbox-import: " + text +
                         ": not an mbox: it does not begin with a \"From \" line\n");
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"Ann _0", "Cy _0"}));
}

TEST_F(SelectionWalkTest, AnIndexOutOfOrderEndsTheWalk) {
  std::unique_ptr<TraceOutput> trace = NoTrace();
  ASSERT_NE(trace, nullptr);
  HostWalk host({PathOf("a"), PathOf("b")}, ReadingOptions(), Inbox(), *trace);
  SelectionWalk& walk = *host.walk;
  entry_ref ref;
  EXPECT_EQ(walk.Item(1, &ref), B_BAD_INDEX) << "a streamed selection has no item 1 before 0";
  ASSERT_EQ(walk.Item(0, &ref), B_OK);
  EXPECT_EQ(ref, entry_ref(PathOf("a").c_str()));
  ASSERT_EQ(walk.Item(0, &ref), B_OK) << "the item in hand, asked again";
  EXPECT_EQ(ref, entry_ref(PathOf("a").c_str()));
  EXPECT_EQ(walk.Item(0, &ref), B_OK);
  ASSERT_EQ(walk.Item(1, &ref), B_OK);
  EXPECT_EQ(walk.Item(2, &ref), B_BAD_INDEX);
  EXPECT_EQ(walk.Item(3, &ref), B_BAD_INDEX);
  walk.Finish();
  EXPECT_EQ(host.output.Report().Total(), 2);
}

}  // namespace
