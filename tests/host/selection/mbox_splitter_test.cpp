// SPDX-License-Identifier: MIT
// The mbox splitter: where messages begin and end, what is left out of
// them and what is unquoted, fed whole and in pieces of every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/selection/MboxSplitter.h"

namespace {

// Feeds mbox texts to a MboxSplitter and compares the messages it cuts with the expected ones. The
// splitter writes message bytes into a Collect sink during Feed and Finish; whenever a step says
// that a message has ended, SplitInPieces takes the sink's text as that message and clears it for
// the next. The cases of the table are run in pieces of several sizes and must come out the same,
// since a separator, a quote or a line end can fall across two pieces.
class Collect : public MessageSink {
 public:
  void Append(const char* bytes, size_t size) override { text.append(bytes, size); }
  std::string text;
};

struct Split {
  std::vector<std::string> messages;
  std::string end;  // "", "not an mbox" or "empty"
  bool endedMidLine = false;
  bool crLf = false;
  bool numbered = true;  // every message ended under its own number
};

Split SplitInPieces(const std::string& mbox, size_t piece) {
  Collect sink;
  MboxSplitter splitter(&sink);
  Split split;
  // Other steps leave the sink alone, because more of the same message may follow.
  auto take = [&](MboxSplitter::Step step) {
    if (step != MboxSplitter::Step::kMessageEnded) return;
    split.messages.push_back(sink.text);
    sink.text.clear();
    // Asked right after the step that ended a message, when the number must still be that
    // message's own: with the first one just stored, both sides are 1.
    if (splitter.MessageNumber() != static_cast<int64_t>(split.messages.size()))
      split.numbered = false;
  };
  // The header has no step of its own: Feed stops where a message ends and may take less than it
  // was offered, so the position moves by what it took and the rest is offered again.
  for (size_t at = 0; at < mbox.size();) {
    size_t taken = 0;
    const MboxSplitter::Step step =
        splitter.Feed(mbox.data() + at, std::min(piece, mbox.size() - at), &taken);
    at += taken;
    // Feed can tell most wrong beginnings at once, but "Fro" could still become "From ", so that
    // one is judged only by Finish.
    if (step == MboxSplitter::Step::kNotMbox) {
      split.end = "not an mbox";
      return split;
    }
    take(step);
  }
  // No separator follows the last message, so only Finish can end it.
  const MboxSplitter::Step last = splitter.Finish();
  if (last == MboxSplitter::Step::kNotMbox) split.end = "not an mbox";
  if (last == MboxSplitter::Step::kEmpty) split.end = "empty";
  take(last);
  EXPECT_EQ(splitter.Finish(),
            split.end == "not an mbox" ? MboxSplitter::Step::kNotMbox : MboxSplitter::Step::kDone)
      << "a second Finish ends nothing more";
  split.endedMidLine = splitter.EndedMidLine();
  split.crLf = splitter.CrLfSeparator();
  return split;
}

using Messages = std::vector<std::string>;

struct Case {
  const char* what;
  std::string mbox;
  Messages messages;
  // The defaults stand for the plain outcome, an mbox with line feeds whose last line is complete,
  // so a case names only what differs.
  std::string end = "";
  bool endedMidLine = false;
  bool crLf = false;
};

// Has to stand before kCases: objects at namespace scope in one file are set up in the order they
// are written, and the table uses this one.
const std::string kHundredQuotes(100, '>');

// The crLf flag follows the separator lines, so one CR LF empty line in an mbox of line feeds does
// not set it. The text with NUL bytes gives its length, 21, because a string made from a bare
// literal would stop at the first NUL.
const Case kCases[] = {
    {"one message", "From a@b Sat Jan  1 00:00:00 2000\nSubject: x\n\nbody\n",
     Messages{"Subject: x\n\nbody\n"}},
    {"two messages", "From a\nA\n\nFrom b\nB\n", Messages{"A\n", "B\n"}},
    {"the empty line at the end belongs to no message", "From a\nA\n\nFrom b\nB\n\n",
     Messages{"A\n", "B\n"}},
    {"only one empty line before a separator is left out", "From a\nA\n\n\nFrom b\nB\n",
     Messages{"A\n\n", "B\n"}},
    {"a separator after a line with text", "From a\nA\nFrom b\nB\n", Messages{"A\n", "B\n"}},
    {"a body line beginning with From splits too",
     "From a\nSubject: s\n\nI quote:\nFrom the archive\nmore\n",
     Messages{"Subject: s\n\nI quote:\n", "more\n"}},
    {"a separator right after a separator", "From a\nFrom b\nB\n", Messages{"", "B\n"}},
    {"a separator as the last line", "From a\nA\n\nFrom b\n", Messages{"A\n", ""}},
    {"quoted From lines lose one '>' at every depth",
     "From a\n>From 1\n>>From 2\n>>>From 3\n" + kHundredQuotes + "From 100\n",
     Messages{"From 1\n>From 2\n>>From 3\n" + kHundredQuotes.substr(1) + "From 100\n"}},
    {"lines that only begin like a quoted From stay",
     "From a\n>Fro\n>From\n> From x\n>>\n>\nx>From y\n>FROM z\n",
     Messages{">Fro\n>From\n> From x\n>>\n>\nx>From y\n>FROM z\n"}},
    {"a quoted From after an empty line is no separator", "From a\nA\n\n>From b\nB\n",
     Messages{"A\n\nFrom b\nB\n"}},
    {"an empty message", "From a\n\nFrom b\nB\n", Messages{"", "B\n"}},
    {"a separator alone", "From a\n", Messages{""}},
    {"a message that begins with an empty line", "From a\n\nBody\n", Messages{"\nBody\n"}},
    {"CR LF line ends", "From a\r\nA: 1\r\n\r\nbody\r\n\r\nFrom b\r\nB\r\n>From c\r\n\r\n",
     Messages{"A: 1\r\n\r\nbody\r\n", "B\r\nFrom c\r\n"}, "", false, true},
    {"CR LF separators after lines with text", "From a\r\nA\r\nFrom b\r\nB\r\n",
     Messages{"A\r\n", "B\r\n"}, "", false, true},
    {"a CR LF empty line before a separator in an LF mbox", "From a\nA\n\r\nFrom b\nB\n",
     Messages{"A\n", "B\n"}},
    {"a line that begins with a carriage return", "From a\n\rX\n\r\r\n", Messages{"\rX\n\r\r\n"}},
    {"NUL bytes pass", std::string("From a\nA\0B\n\nFrom b\n\0\n", 21),
     Messages{std::string("A\0B\n", 4), std::string("\0\n", 2)}},
    {"a last line without its line feed", "From a\nA\nno end", Messages{"A\nno end"}, "", true},
    {"a last line cut inside a quote", "From a\nA\n>>Fr", Messages{"A\n>>Fr"}, "", true},
    {"a last line of '>' after an empty line", "From a\nA\n\n>", Messages{"A\n\n>"}, "", true},
    {"a last line of a carriage return", "From a\nA\n\r", Messages{"A\n\r"}, "", true},
    {"a separator cut short", "From a\nA\n\nFrom b", Messages{"A\n", ""}, "", true},
    {"the end right after a separator's From", "From a\nA\n\nFrom ", Messages{"A\n", ""}, "", true},
    {"text first", "Hello\nFrom a\n", Messages{}, "not an mbox"},
    {"an empty line first", "\nFrom a\n", Messages{}, "not an mbox"},
    {"a space first", " From a\n", Messages{}, "not an mbox"},
    {"From without its space", "From\n", Messages{}, "not an mbox"},
    {"shorter than a separator", "Fro", Messages{}, "not an mbox"},
    {"lower case", "from a\n", Messages{}, "not an mbox"},
    {"nothing", "", Messages{}, "empty"},
};

TEST(MboxSplitterTest, CutsMessagesAsTheTableSays) {
  for (const Case& c : kCases) {
    // The first size offers the whole text at once, and its extra one keeps it above zero for the
    // empty text. Pieces of one byte put a break at every place where a separator or a quote can
    // be cut.
    for (size_t piece : {c.mbox.size() + 1, size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
      const Split split = SplitInPieces(c.mbox, piece);
      EXPECT_EQ(split.messages, c.messages) << c.what << ", pieces of " << piece << ": " << c.mbox;
      EXPECT_EQ(split.end, c.end) << c.what << ", pieces of " << piece;
      EXPECT_EQ(split.endedMidLine, c.endedMidLine) << c.what << ", pieces of " << piece;
      EXPECT_EQ(split.crLf, c.crLf) << c.what << ", pieces of " << piece;
      EXPECT_TRUE(split.numbered) << c.what << ", pieces of " << piece;
    }
  }
}

// Long lines and long runs of '>' are streamed: the splitter holds no line.
TEST(MboxSplitterTest, LongLinesAndQuotesAreStreamedWhole) {
  const std::string longLine(3 << 20, 'x');
  const std::string quotes(1 << 20, '>');
  const std::string mbox = "From a\n" + longLine + "\n" + quotes + "From deep\n" + quotes + "\n";
  const Split split = SplitInPieces(mbox, 4096);
  ASSERT_EQ(split.messages.size(), 1u);
  // Only the run that "From " follows loses a '>'; the one that ends in a line feed stays whole.
  // Comparing inside EXPECT_TRUE keeps megabytes of text out of a failure message.
  EXPECT_TRUE(split.messages[0] ==
              longLine + "\n" + quotes.substr(1) + "From deep\n" + quotes + "\n");
}

TEST(MboxSplitterTest, BytesAfterAMessagesEndAreLeftForTheNext) {
  Collect sink;
  MboxSplitter splitter(&sink);
  const std::string mbox = "From a\nA\n\nFrom b\nB\n";
  size_t taken = 0;
  // It takes 15 of the bytes offered: 10 up to and including the empty line, and the 5 of the next
  // "From ".
  ASSERT_EQ(splitter.Feed(mbox.data(), mbox.size(), &taken), MboxSplitter::Step::kMessageEnded);
  EXPECT_EQ(mbox.substr(taken), "b\nB\n") << "taken up to the separator's \"From \"";
  EXPECT_EQ(sink.text, "A\n");
  EXPECT_EQ(splitter.MessageNumber(), 1);
  sink.text.clear();
  // A count of its own, since the first one is still needed to work out where the second call
  // starts and how much it was offered.
  size_t rest = 0;
  EXPECT_EQ(splitter.Feed(mbox.data() + taken, mbox.size() - taken, &rest),
            MboxSplitter::Step::kNeedMore);
  EXPECT_EQ(rest, mbox.size() - taken);
  // The number moves on with the feeding of the next message, not when the last one ended: it was
  // still 1 after the first step.
  EXPECT_EQ(splitter.MessageNumber(), 2);
  EXPECT_EQ(splitter.Finish(), MboxSplitter::Step::kMessageEnded);
  EXPECT_EQ(sink.text, "B\n");
}

}  // namespace
