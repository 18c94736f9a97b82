// The date readings and the date text made without the C library's format
// parsing give what sscanf and asctime give, on awkward texts and values
// and on many random ones.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>

#include "DateText.h"

namespace {

// What sscanf "%d" (or "%3d") reads at `text`: whether it read a number,
// and the number.
std::pair<bool, int> LibraryDecimal(const std::string& text, int width) {
  // The starting value shows in the result when nothing is read, so a failed reading must also
  // leave the target alone, as sscanf does. A width other than 3 means no limit.
  int value = 12345;
  const int read = std::sscanf(text.c_str(), width == 3 ? "%3d" : "%d", &value);
  return {read == 1, value};
}

std::pair<bool, int> OurDecimal(const std::string& text, int width) {
  int value = 12345;
  const bool read = ScanDecimal(text.c_str(), width, &value) != nullptr;
  return {read, value};
}

// A text of the bytes that matter to number reading, in any order.
std::string RandomText(std::mt19937& random, const char* alphabet, size_t alphabetSize) {
  // Lengths run from 0 to 13, so the empty text comes up too. Thirteen digits can pass the range
  // of an int but not that of 64 bits; only the fixed texts go that far.
  std::string text(random() % 14, ' ');
  for (char& c : text) c = alphabet[random() % alphabetSize];
  return text;
}

TEST(DateTextTest, DecimalsReadAsTheLibraryReadsThem) {
  // A sign counts toward the width, leading white space does not: with width 3, -2147483648 reads
  // as -21 and 2147483647 as 214. The number ends at the first character that is no digit, so 0x10
  // reads as 0 and 1e5 as 1.
  const char* const texts[] = {
      "10 Jan 2000",
      " \t\v\f\r\n42x",
      "+7",
      "-7",
      "+",
      "-",
      "- 5",
      "",
      "x1",
      "007",
      "2147483647",
      "2147483648",
      "-2147483648",
      "-2147483649",
      "4294967296",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775808",
      "-9223372036854775809",
      "99999999999999999999999",
      "-99999999999999999999999",
      "0x10",
      "1e5",
      "12:34:56 +0100",
  };
  for (const char* text : texts)
    for (int width : {0, 3})
      EXPECT_EQ(OurDecimal(text, width), LibraryDecimal(text, width))
          << '"' << text << "\" width " << width;

  const char alphabet[] = " \t-+0123456789x";
  // The fixed seed gives the same texts in every run, so a failure can be repeated.
  std::mt19937 random(20261222);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random, alphabet, sizeof(alphabet) - 1);
    for (int width : {0, 3})
      ASSERT_EQ(OurDecimal(text, width), LibraryDecimal(text, width))
          << '"' << text << "\" width " << width;
  }
}

TEST(DateTextTest, ClockAndZoneReadAsTheLibraryReadsThem) {
  const auto compare = [](const std::string& text) {
    // Values that are not reached stay -1, so the comparison also shows how far each reading came:
    // 12:34 gives 12, 34, -1, -1.
    int ours[4] = {-1, -1, -1, -1};
    int library[4] = {-1, -1, -1, -1};
    ScanClockAndZone(text.c_str(), &ours[0], &ours[1], &ours[2], &ours[3]);
    std::sscanf(text.c_str(), "%d:%d:%d %3d", &library[0], &library[1], &library[2], &library[3]);
    for (int i = 0; i < 4; ++i)
      if (ours[i] != library[i])
        return ::testing::AssertionFailure() << '"' << text << "\" value " << i;
    return ::testing::AssertionSuccess();
  };
  // The zone takes at most three characters, sign included: +0100 gives 1 and -0500 gives -5, but
  // 0100 without a sign gives 10. The text 12: 34 reads on, as white space before a number is
  // skipped, while 12 :34 stops after the 12.
  const char* const texts[] = {
      "12:34:56 +0100",
      "12:34:56 -0500",
      "12:34:56+0100",
      "12:34:56   0100",
      "12 :34:56 +0100",
      "12: 34:56 +0100",
      "12:34",
      "12:34:",
      "1:2:3 -",
      "99999999999:1:2 +12345",
      "",
      "x",
  };
  for (const char* text : texts) EXPECT_TRUE(compare(text));

  const char alphabet[] = " :-+0123456789";
  std::mt19937 random(122026);
  for (int round = 0; round < 20000; ++round)
    ASSERT_TRUE(compare(RandomText(random, alphabet, sizeof(alphabet) - 1)));
}

TEST(DateTextTest, BrokenTimeTextIsWhatAsctimeGives) {
  const auto compare = [](const struct tm& time) {
    char buffer[kBrokenTimeTextSize];
    const char* ours = BrokenTimeText(time, buffer);
    const char* library = std::asctime(&time);
    if ((ours == nullptr) != (library == nullptr))
      return ::testing::AssertionFailure() << "one gives no text, year " << time.tm_year;
    // After the check above both are null or both are texts, so library can be compared whenever
    // ours is not null.
    if (ours != nullptr && std::string(ours) != library)
      return ::testing::AssertionFailure() << '"' << ours << "\" against \"" << library << '"';
    return ::testing::AssertionSuccess();
  };
  // Monday 10 January 2000: the month stays 0 for January, and the year counts from 1900.
  struct tm lunch = {};
  lunch.tm_wday = 1;
  lunch.tm_mday = 10;
  lunch.tm_year = 100;
  lunch.tm_hour = 12;
  lunch.tm_min = 34;
  lunch.tm_sec = 56;
  EXPECT_TRUE(compare(lunch));

  std::mt19937 random(2000);
  // INT_MAX - 1900 is the last tm_year whose calendar year fits in an int; with one more, adding
  // 1900 overflows.
  const int extremes[] = {INT_MIN, INT_MIN + 1,    -1900,          -1,     0, 1, 9, 10, 99,
                          100,     INT_MAX - 1900, INT_MAX - 1899, INT_MAX};
  // About one draw in three is an extreme, the others lie from low to high, both included:
  // pick(-1, 7) reaches one below and one above the weekdays 0 to 6.
  const auto pick = [&](int low, int high) {
    if (random() % 3 == 0) return extremes[random() % (sizeof(extremes) / sizeof(extremes[0]))];
    return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
  };
  for (int round = 0; round < 20000; ++round) {
    struct tm time = {};
    time.tm_wday = pick(-1, 7);
    time.tm_mon = pick(-1, 12);
    time.tm_mday = pick(-40, 140);
    time.tm_hour = pick(-30, 130);
    time.tm_min = pick(-70, 170);
    time.tm_sec = pick(-70, 170);
    time.tm_year = pick(-3000, 9000);
    ASSERT_TRUE(compare(time));
  }
}

}  // namespace
