// SPDX-License-Identifier: MIT
// Header values as a mail reader shows them: encoded words decoded, those
// that are not well formed left as they stand, and the filters matching
// either text.
#include <gtest/gtest.h>

#include <string>

#include "list/MailText.h"
#include "tests/support/InboxListSupport.h"

namespace {

TEST(MailTextTest, EncodedWordsAreDecodedAndIllFormedOnesKept) {
  const struct {
    std::string stored;
    std::string shown;
  } cases[] = {
      {"Box Owner <box@example.org>", "Box Owner <box@example.org>"},
      {"=?ISO-8859-1?Q?Jos=E9?= <jose@example.org>", "Jos\xC3\xA9 <jose@example.org>"},
      {"=?UTF-8?B?Sm9zw6k=?=", "Jos\xC3\xA9"},
      {"=?utf-8?q?caf=C3=A9_au_lait?=", "caf\xC3\xA9 au lait"},
      {"=?windows-1252?Q?=93quoted=94?=", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"Re: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?=", "Re: \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      // Between two encoded words white space is dropped, elsewhere kept.
      {"=?UTF-8?Q?a?= =?UTF-8?Q?b?=", "ab"},
      {"=?UTF-8?Q?a?= and =?UTF-8?Q?b?=", "a and b"},
      {"=?UTF-8?Q?=C3?= =?UTF-8?Q?=A9?=", "\xC3\xA9"},  // a character split between words
      // Not well formed: shown as stored.
      {"=?UTF-8?B?!!!?=", "=?UTF-8?B?!!!?="},
      {"=?UTF-8?B?Sm9zw6k?=", "=?UTF-8?B?Sm9zw6k?="},
      {"=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
      {"=?UTF-8?Q?no end", "=?UTF-8?Q?no end"},
      {"=??Q?x?=", "=??Q?x?="},
      {"=?UTF-8?Q?\?=", "=?UTF-8?Q?\?="},  // no text
      {"=?UTF-8?Q?a b?=", "=?UTF-8?Q?a b?="},
      {"=?", "=?"},
      {"=?=?UTF-8?Q?x?=", "=?x"},
      // Bytes outside encoded words stay as they are, UTF-8 or not.
      {"caf\xE9 =?UTF-8?Q?x?=", "caf\xE9 x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodedMailText(c.stored), c.shown) << c.stored;
}

TEST(MailTextTest, GlobsMatchTheStoredOrTheDecodedText) {
  const ScopedUtf8CharacterTables tables;
  const std::string jose = "=?ISO-8859-1?Q?Jos=E9?= <jose@example.org>";
  const struct {
    const char* glob;
    std::string stored;
    bool matches;
  } cases[] = {
      {"jos\xC3\xA9 *", jose, true},
      {"JOS\xC3\x89 *", jose, true},  // letter case ignored beyond ASCII too
      {"=?ISO-8859-1?Q?*", jose, true},
      {"*jose@*", jose, true},
      {"jose *", jose, false},
      {"jos\xC3\xA9", jose, false},  // the whole value
      {"caf\xC3\xA9", "caf\xC3\xA9", true},
      {"a", std::string("a\0b", 3), true},  // up to a NUL
  };
  for (const auto& c : cases)
    EXPECT_EQ(MailTextMatches(c.glob, c.stored), c.matches) << c.glob << " on " << c.stored;
}

}  // namespace
