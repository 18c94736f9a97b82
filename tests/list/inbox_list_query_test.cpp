// SPDX-License-Identifier: MIT
// inbox-list's query language over one small inbox whose messages carry
// real texts (a quoted-printable part, HTML beside an attachment, replies
// with and without References, a copy): each term, their combinations,
// dates counted back from a fixed clock, quoting; the same queries through
// the index and, where they need no text, without it. Then threads and
// copies, and the index as the host asks it.
#include <algorithm>
#include <string>
#include <vector>

#include "index/KnownMessages.h"
#include "index/MessageContents.h"
#include "tests/support/InboxListSupport.h"

namespace {

// The clock of every run: 2024-06-10 12:00 in the test zone.
const char kNow[] = "INBOX_LIST_NOW=1718013600";

struct Mail {
  const char* file;
  const char* from;
  const char* to;
  const char* cc;
  const char* subject;
  const char* id;  // MAIL:message-id, as the add-on stores it
  const char* status;
  int32_t when;
  bool attachment;
  const char* text;
};

const char kEngineText[] =
    "From: Ada Lovelace <ada@example.org>\r\nTo: Bob <bob@example.org>\r\n"
    "Cc: Linux Kernel <linux-kernel@vger.example>\r\nSubject: Engine meeting\r\n"
    "Message-Id: <m1@x>\r\n\r\nLet us discuss the analytical engine tomorrow.\r\n";

const Mail kMails[] = {
    {"engine", "Ada Lovelace <ada@example.org>", "Bob <bob@example.org>",
     "Linux Kernel <linux-kernel@vger.example>", "Engine meeting", "m1@x", "New", 1705309200, false,
     kEngineText},
    {"copy", "Ada Lovelace <ada@example.org>", "Bob <bob@example.org>",
     "Linux Kernel <linux-kernel@vger.example>", "Engine meeting", "m1@x", "New", 1705309200, false,
     kEngineText},
    {"patches", "bob@example.org", "ada@example.org", "", "[PATCH] fix patches", "m2@x", "New",
     1708414200, false,
     "From: bob@example.org\r\nSubject: [PATCH] fix patches\r\nIn-Reply-To: <m1@x>\r\n"
     "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n"
     "\r\nA caf=C3=A9 na=C3=AFve=\r\n patch.\r\n"},
    {"html", "=?ISO-8859-1?Q?Jos=E9?= <jose@example.org>", "ada@example.org", "",
     "Re: Engine meeting", "m3@x", "Read", 1709658000, true,
     "From: jose@example.org\r\nSubject: Re: Engine meeting\r\nReferences: <m1@x>\r\n <m2@x>\r\n"
     "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
     "--b\r\nContent-Type: text/html; charset=iso-8859-1\r\n\r\n"
     "<p>The <b>difference</b> engine&amp;co, <style>p {hidden: 1}</style>ol=E9</p>\r\n"
     "--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; "
     "filename=\"plans.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0=\r\n--b--\r\n"},
    {"lunch", "Cy <cy@example.org>", "", "", "Lunch", "", "New", 1717916400, false,
     "From: Cy <cy@example.org>\r\nSubject: Lunch\r\n\r\nSalad at noon?\r\n"},
    {"lost", "dee@example.org", "", "", "Re: lost", "m6@x", "New", 1717999200, false,
     "From: dee@example.org\r\nIn-Reply-To: <lost@x>\r\n\r\nWhere is it?\r\n"},
    {"lost-too", "eve@example.org", "", "", "Re: Re: lost", "m7@x", "New", 1717999260, false,
     "From: eve@example.org\r\nReferences: <lost@x>\r\n\r\nHere.\r\n"},
};

class ListQueryTest : public InboxListTest {
 protected:
  void SetUp() override {
    InboxListTest::SetUp();
    for (const Mail& mail : kMails) {
      std::vector<StoredAttribute> attributes = {
          MailType(),
          Text("MAIL:subject", mail.subject),
          Text("MAIL:status", mail.status),
          Time(mail.when),
          Number("MAIL:has_attachment", mail.attachment ? 1 : 0),
          Text("MAIL:from", mail.from)};
      if (*mail.to != '\0') attributes.push_back(Text("MAIL:to", mail.to));
      if (*mail.cc != '\0') attributes.push_back(Text("MAIL:cc", mail.cc));
      if (*mail.id != '\0') attributes.push_back(Text("MAIL:message-id", mail.id));
      AddFile(mail.file, attributes, "", mail.text);
    }
  }

  std::vector<std::string> Environment() const {
    return {kNow, "XDG_CACHE_HOME=" + Folder() + "/cache"};
  }

  // The files listed, by name, in name order.
  ProgramResult Names(std::vector<std::string> arguments, std::vector<std::string>* names) const {
    arguments.insert(arguments.begin(), {"--json", "--sort", "name"});
    const ProgramResult result = List(arguments, Environment());
    names->clear();
    const std::string key = "\"file\":\"" + Inbox() + "/";
    for (size_t at = result.out.find(key); at != std::string::npos;
         at = result.out.find(key, at + 1)) {
      const size_t start = at + key.size();
      names->push_back(result.out.substr(start, result.out.find('"', start) - start));
    }
    return result;
  }
};

struct QueryCase {
  std::vector<std::string> query;
  std::vector<std::string> names;  // in name order
  bool needsText;                  // not the same without the index
};

const std::vector<std::string> kAll = {"copy",     "engine", "html",   "lost",
                                       "lost-too", "lunch",  "patches"};

const QueryCase kQueryCases[] = {
    // Each prefix, by a word, letter case ignored.
    {{"from:ada"}, {"copy", "engine"}, false},
    {{"from:LOVELACE"}, {"copy", "engine"}, false},
    {{"from:jose"}, {"html"}, false},     // an encoded word, decoded
    {{"from:josé"}, {"html"}, false},     // diacritics left out on both sides
    {{"from:example.org"}, kAll, false},  // the words "example org"
    {{"from:ad"}, {}, false},             // a word is whole
    {{"to:bob"}, {"copy", "engine"}, false},
    {{"to:linux-kernel"}, {"copy", "engine"}, false},  // Cc counts as to:
    {{"cc:kernel"}, {"copy", "engine"}, false},
    {{"cc:bob"}, {}, false},
    {{"subject:patch"}, {"patches"}, false},  // PATCH and patches, by their stem
    {{"subject:meetings"}, {"copy", "engine", "html"}, false},
    {{"subject:engine meeting"}, {"copy", "engine", "html"}, false},  // as subject:'...'
    {{"subject:\"meeting engine\""}, {}, false},                      // a phrase keeps its order
    {{"id:m2@x"}, {"patches"}, false},
    {{"id:<m3@x>"}, {"html"}, false},
    {{"id:m2"}, {}, false},
    {{"status:read"}, {"html"}, false},
    {{"is:unread"}, {"copy", "engine", "lost", "lost-too", "lunch", "patches"}, false},
    {{"has:attachment"}, {"html"}, false},
    // Globs, of the whole value.
    {{"from:*@example.org"}, {"lost", "lost-too", "patches"}, false},
    {{"subject:re:*"}, {"html", "lost", "lost-too"}, false},
    {{"id:m?@x"}, {"copy", "engine", "html", "lost", "lost-too", "patches"}, false},
    // Dates, each its whole day, month or year; relative ones from the clock.
    {{"date:2024-02"}, {"patches"}, false},
    {{"date:2024-01..2024-02"}, {"copy", "engine", "patches"}, false},
    {{"date:..2024-01-15"}, {"copy", "engine"}, false},
    {{"date:2024-03-05.."}, {"html", "lost", "lost-too", "lunch"}, false},
    {{"date:2024"}, kAll, false},
    {{"date:2023"}, {}, false},
    {{"date:yesterday"}, {"lunch"}, false},
    {{"date:today"}, {"lost", "lost-too"}, false},
    {{"date:1w.."}, {"lost", "lost-too", "lunch"}, false},
    {{"date:4m..1w"}, {"html", "patches"}, false},
    {{"date:1y.."}, kAll, false},
    // The text, decoded from its encodings; HTML as its text; attachments by name.
    {{"body:engine"}, {"copy", "engine", "html"}, true},
    {{"body:café"}, {"patches"}, true},
    {{"body:naive"}, {"patches"}, true},
    {{"body:olé"}, {"html"}, true},
    {{"body:plans"}, {"html"}, true},
    {{"body:hidden"}, {}, true},  // a style is no text
    {{"body:\"analytical engine\""}, {"copy", "engine"}, true},
    {{"body:analyt*"}, {"copy", "engine"}, true},
    {{"body:discussing"}, {"copy", "engine"}, true},
    // A bare word: the sender, the subject or the text.
    {{"lunch"}, {"lunch"}, false},
    {{"salad"}, {"lunch"}, true},
    {{"\"engine meeting\""}, {"copy", "engine", "html"}, false},
    // Combinations.
    {{"from:ada", "or", "from:bob"}, {"copy", "engine", "patches"}, false},
    {{"from:ada", "OR", "from:bob", "subject:patch"}, {"copy", "engine", "patches"}, false},
    {{"(from:ada or from:bob)", "and", "subject:patch"}, {"patches"}, false},
    {{"not", "from:example"}, {}, false},
    {{"--", "-subject:engine", "-subject:lost"}, {"lunch", "patches"}, false},
    {{"not (subject:engine or subject:lost)"}, {"lunch", "patches"}, false},
    {{"--", "body:engine", "-from:ada"}, {"html"}, true},
    {{"body:engine", "or", "salad"}, {"copy", "engine", "html", "lunch"}, true},
    {{"body:engine", "body:\"analytical engine\""}, {"copy", "engine"}, true},
    {{"(body:engine and from:ada)", "or", "subject:lunch"}, {"copy", "engine", "lunch"}, true},
    {{"dup:"}, {"copy", "engine"}, false},
    {{"dup:", "or", "has:attachment"}, {"copy", "engine", "html"}, false},
    // The options are shorthands; a repeated one is an "or".
    {{"--from", "ada", "--from", "cy"}, {"copy", "engine", "lunch"}, false},
    {{"--from", "ada", "--subject", "patch"}, {}, false},
    {{"--cc", "linux", "--since", "2024-01-15", "--until", "2024-01-15"},
     {"copy", "engine"},
     false},
    {{"--since", "yesterday"}, {"lost", "lost-too", "lunch"}, false},
    {{"--duplicates"}, {"copy", "engine"}, false},
    {{"--attachment", "engine"}, {"html"}, false},
};

TEST_F(ListQueryTest, EachQueryListsItsMessagesWithAndWithoutTheIndex) {
  const ScopedUtf8CharacterTables tables;
  for (const QueryCase& c : kQueryCases) {
    std::string shown;
    for (const std::string& word : c.query) shown += word + " ";
    std::vector<std::string> names;
    ProgramResult result = Names(c.query, &names);
    EXPECT_EQ(result.status, 0) << shown << result.err;
    EXPECT_EQ(names, c.names) << shown;
    // Once more, through the index now made.
    result = Names(c.query, &names);
    EXPECT_EQ(names, c.names) << shown << " (index kept)";
    if (c.needsText) continue;
    std::vector<std::string> query = c.query;
    query.insert(query.begin(), "--no-index");
    result = Names(query, &names);
    EXPECT_EQ(result.status, 0) << shown << result.err;
    EXPECT_EQ(names, c.names) << shown << " (--no-index)";
  }
}

struct ErrorCase {
  std::vector<std::string> query;
  std::string err;  // after "inbox-list: cannot read the query: "
};

const ErrorCase kErrorCases[] = {
    {{"from:ada", "or"},
     "the query ends where a term should follow\n  from:ada or\n             ^"},
    {{"from:ada", ")"}, "a ')' without its '('\n  from:ada )\n           ^"},
    {{"from:\"ada"}, "a '\"' without its end\n  from:\"ada\n       ^"},
    {{"date:2024-13"}, "not a date: '2024-13'\n  date:2024-13\n  ^"},
    {{"date:2024-03..2024-01"}, "the range ends before it starts\n  date:2024-03..2024-01\n  ^"},
    {{"date:..", "x"}, "a range needs a date at one end at least\n  date:.. x\n  ^"},
    {{"body:en*ine"},
     "the text is searched by words: a glob there may only end a word ('engin*')\n"
     "  body:en*ine\n  ^"},
    {{"has:flag"}, "has: knows 'attachment'\n  has:flag\n  ^"},
    {{"dup:x"}, "dup: takes no value\n  dup:x\n  ^"},
    {{"()"}, "nothing between '(' and ')'\n  ()\n   ^"},
    {{"from:", "ada"}, "'from:' needs a value\n  from: ada\n  ^"},
    {{"a", "or", "and", "b"}, "'and' where a term should be\n  a or and b\n       ^"},
    // A value with spaces is a phrase, but not where it holds an operator.
    {{"from:ada or"}, "the query ends where a term should follow\n  from:ada or\n             ^"},
};

TEST_F(ListQueryTest, AQueryThatCannotBeReadIsAUsageErrorPointingAtThePlace) {
  for (const ErrorCase& c : kErrorCases) {
    const ProgramResult result = List(c.query, Environment());
    EXPECT_EQ(result.status, 2) << c.err;
    EXPECT_EQ(result.out, "") << c.err;
    EXPECT_EQ(result.err, "inbox-list: cannot read the query: " + c.err +
                              "\nTry 'inbox-list --help' for more information.\n");
  }
}

TEST_F(ListQueryTest, ThreadsJoinRepliesWithAndWithoutReferences) {
  for (const char* index : {"", "--no-index"}) {
    std::vector<std::string> arguments = {"--threads"};
    if (*index != '\0') arguments.push_back(index);
    ProgramResult result = List(arguments, Environment());
    EXPECT_EQ(result.status, 0) << result.err;
    // The copy shares its Message-ID with the first message; "lost" and
    // "lost-too" name a parent that is not there, and are joined by it.
    EXPECT_EQ(result.out,
              "[4]       2024-03-05 18:00  Ada Lovelace <ada@example.org>, bob@example.org, "
              "Jos\xC3\xA9 <jose@example.org>  Engine meeting\n"
              "[1]       2024-06-09 09:00  Cy <cy@example.org>     Lunch\n"
              "[2]       2024-06-10 08:01  dee@example.org, eve@example.org  Re: lost\n")
        << index;
    // A query picks the threads that hold a message it matches, whole.
    arguments.push_back("from:jose");
    result = List(arguments, Environment());
    EXPECT_EQ(result.out.rfind("[4]", 0), 0u) << result.out;
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
  }
  const ProgramResult json = List({"--threads", "--json", "-r", "from:cy"}, Environment());
  EXPECT_EQ(json.out, "{\"count\":1,\"files\":[\"" + Inbox() +
                          "/lunch\"],\"newest\":1717916400,\"senders\":[\"Cy <cy@example.org>\"],"
                          "\"subject\":\"Lunch\"}\n");
}

TEST_F(ListQueryTest, TheHostLearnsWhichTextsTheInboxHolds) {
  // SHA-256 of "abc", in lowercase hexadecimal.
  EXPECT_EQ(TextHashOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  for (const std::string& index : {Folder() + "/cache", std::string()}) {
    std::string remark, error;
    std::unique_ptr<KnownMessages> known = KnownMessages::Open(Inbox(), index, &remark, &error);
    ASSERT_NE(known, nullptr) << error;
    EXPECT_EQ(remark.empty(), !index.empty()) << remark;
    bool held = false;
    ASSERT_TRUE(known->Holds(TextHashOf(kEngineText), &held));
    EXPECT_TRUE(held) << index;
    ASSERT_TRUE(known->Holds(TextHashOf("Not there\r\n"), &held));
    EXPECT_FALSE(held) << index;
    known->Add(TextHashOf("Not there\r\n"));
    ASSERT_TRUE(known->Holds(TextHashOf("Not there\r\n"), &held));
    EXPECT_TRUE(held) << index;
  }
  // The index the host made is the one the listing uses.
  std::vector<std::string> names;
  EXPECT_EQ(Names({"dup:"}, &names).err, "");
  EXPECT_EQ(names, (std::vector<std::string>{"copy", "engine"}));
  // An inbox not made yet holds nothing.
  std::string remark, error;
  EXPECT_NE(KnownMessages::Open(Folder() + "/none", "", &remark, &error), nullptr);
}

}  // namespace
