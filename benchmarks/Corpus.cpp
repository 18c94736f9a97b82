// SPDX-License-Identifier: MIT
#include "benchmarks/Corpus.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace corpus {
namespace {

// splitmix64: small, fast, and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // The state moves on by an odd constant, so it passes through all 2^64 values before it repeats;
  // the shifts and multiplications only mix a copy of it. Arithmetic is unsigned and wraps by
  // design.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to bound - 1; `bound` must not be 0, as it is the divisor.
  size_t Below(size_t bound) { return static_cast<size_t>(Next() % bound); }
  bool Chance(unsigned percent) { return Below(100) < percent; }
  // Taking the array by reference lets N follow the table, so a table can grow without a count to
  // update. A new length does change what the same seed picks.
  template <size_t N>
  const char* Pick(const char* const (&items)[N]) {
    return items[Below(N)];
  }

 private:
  uint64_t state_;
};

// The UTF-8 names put bytes above 0x7F into headers and into mailbox names, unencoded.
const char* const kFirstNames[] = {
    "Alice", "Bob",    "Carol",   "Dave",   "Erin",   "Frank",       "Grace",         "Heidi",
    "Ivan",  "Judy",   "Mallory", "Niaj",   "Olivia", "Peggy",       "Rupert",        "Sybil",
    "Trent", "Victor", "Walter",  "Yvonne", "Zoe",    "Ren\xC3\xA9", "J\xC3\xBCrgen", "Ana",
    "Kenji", "Priya",  "Omar",    "Lena",   "Marta",  "Tomasz"};
const char* const kLastNames[] = {"Smith",    "Jones",    "Brown",   "Miller", "Davis",    "Garcia",
                                  "Wilson",   "Moore",    "Taylor",  "Thomas", "Martin",   "Clark",
                                  "Lewis",    "Walker",   "Hall",    "Young",  "King",     "Wright",
                                  "Scott",    "Green",    "Baker",   "Adams",  "Nelson",   "Hill",
                                  "Campbell", "Mitchell", "Roberts", "Carter", "Phillips", "Evans"};
const char* const kDomains[] = {"example.org",      "mail.example.com", "corp.example.net",
                                "uni.example.edu",  "home.example",     "lists.example.org",
                                "shop.example.com", "example.co.uk",    "post.example.de",
                                "isp.example.fr"};
const char* const kWords[] = {"the",      "meeting",  "report",  "is",       "ready",   "for",
                              "review",   "please",   "send",    "your",     "notes",   "before",
                              "Friday",   "we",       "should",  "talk",     "about",   "budget",
                              "next",     "week",     "thanks",  "and",      "regards", "draft",
                              "attached", "schedule", "project", "update",   "lunch",   "tomorrow",
                              "server",   "backup",   "invoice", "question", "answer",  "soon"};
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kZones[] = {"+0000", "+0100", "+0200", "-0500", "-0800", "+0530", "+0900"};
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long DaysFromCivil(int year, int month, int day) {
  // January and February count as the end of the year before, which puts the leap day last in the
  // shifted year.
  year -= month <= 2;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April, m = 1,
  // gives 155 / 5 = 31.
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era is 400 years, or 146097 days. The last number moves day 0 from 1 March of year 0 to
  // 1970-01-01, for which the sum is 584388 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

// Declared apart from the definition to carry the attribute, which has the compiler check the
// arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Text past 511 bytes is cut off by vsnprintf, so only short pieces go through here; sentences
  // and message bodies are appended as strings.
  char buffer[512];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

std::string DateHeader(Random& random) {
  const int year = 1996 + static_cast<int>(random.Below(29));
  const int month = 1 + static_cast<int>(random.Below(12));
  // Stopping at 28 keeps the day valid in every month, with no table of month lengths.
  const int day = 1 + static_cast<int>(random.Below(28));
  // Sunday is index 0 and so Thursday is 4. For 11 January 2000, day 10967, (10967 + 4) % 7 is 2,
  // "Tue". Years start at 1996, so the remainder is never negative.
  const long weekday = (DaysFromCivil(year, month, day) + 4) % 7;  // 1970-01-01 a Thursday
  return Format("Date: %s, %d %s %d %02d:%02d:%02d %s\r\n", kWeekdays[weekday], day,
                kMonths[month - 1], year, static_cast<int>(random.Below(24)),
                static_cast<int>(random.Below(60)), static_cast<int>(random.Below(60)),
                random.Pick(kZones));
}

std::string Address(Random& random) {
  const char* first = random.Pick(kFirstNames);
  const char* last = random.Pick(kLastNames);
  const std::string mailbox =
      Format("%s.%s%zu@%s", first, last, random.Below(100), random.Pick(kDomains));
  // Three rarer shapes get one chance in ten each, the common one the other seven. The quoted
  // shape has a comma inside the name, which a reader must not take for the comma between two
  // addresses.
  switch (random.Below(10)) {
    case 0:
      return "<" + mailbox + ">";
    case 1:
      return mailbox;
    case 2:
      return Format("\"%s, %s\" <%s>", last, first, mailbox.c_str());
    default:
      return Format("%s %s <%s>", first, last, mailbox.c_str());
  }
}

std::string Sentence(Random& random, size_t words) {
  std::string line;
  for (size_t i = 0; i < words; ++i) {
    if (i > 0) line += ' ';
    line += random.Pick(kWords);
  }
  return line;
}

std::string Base64Line(Random& random) {
  std::string line(76, 'A');
  // The bound is 64 rather than the array's size, which also counts the terminating NUL.
  for (char& c : line) c = kBase64[random.Below(64)];
  return line;
}

// Appends lines from `makeLine`, each ended by `lineEnd`, until `out` is
// exactly `end` bytes long (or leaves it alone when it is already longer).
template <typename MakeLine>
void FillTo(std::string& out, size_t end, const char* lineEnd, MakeLine makeLine) {
  const size_t endLength = std::strlen(lineEnd);
  if (out.size() >= end) return;  // the header alone is longer
  // Each pass adds at least the line end, so the loop finishes even when `makeLine` gives an empty
  // line, provided `lineEnd` is not empty.
  while (out.size() + endLength <= end) {
    std::string line = makeLine();
    // The last line is cut to leave room for its line end. With 10 bytes left and CR LF, a longer
    // line keeps 8 characters; with 2 left, only the line end is added.
    line.resize(std::min(line.size(), end - out.size() - endLength));
    out += line;
    out += lineEnd;
  }
  // What remains is shorter than a line end: at most one space for CR LF, none for a lone CR.
  out.append(end - out.size(), ' ');
}

std::string RealisticHeader(Random& random, uint64_t seed, bool multipart) {
  std::string header = Format("Return-Path: <bounce%llu@%s>\r\n",
                              static_cast<unsigned long long>(seed), random.Pick(kDomains));
  // One to three hops: the number is drawn once, when the loop starts.
  for (size_t hops = 1 + random.Below(3); hops > 0; --hops)
    header += Format("Received: from mx%zu.%s by mail.example.org with ESMTP id %llx;\r\n",
                     random.Below(9), random.Pick(kDomains),
                     static_cast<unsigned long long>(random.Next()));
  header += Format("Message-Id: <%llx.%llu@%s>\r\n", static_cast<unsigned long long>(random.Next()),
                   static_cast<unsigned long long>(seed), random.Pick(kDomains));
  header += DateHeader(random);
  header += "From: " + Address(random) + "\r\n";
  header += "To: " + Address(random);
  for (size_t more = random.Below(4); more > 0; --more) header += ", " + Address(random);
  header += "\r\n";
  if (random.Chance(30)) header += "Cc: " + Address(random) + ", " + Address(random) + "\r\n";
  header += "Subject: " + Sentence(random, 2 + random.Below(6)) + "\r\n";
  if (random.Chance(10)) header += "Reply-To: " + Address(random) + "\r\n";
  if (random.Chance(20))
    header +=
        Format("In-Reply-To: <%llx.%u@%s>\r\n", static_cast<unsigned long long>(random.Next()),
               static_cast<unsigned>(random.Below(1000)), random.Pick(kDomains));
  if (random.Chance(5)) header += "Priority: urgent\r\n";
  // The draw stands before `multipart` so that it is made either way; swapped, a multipart message
  // would skip it and every later draw would shift.
  if (random.Chance(80) || multipart) header += "Mime-Version: 1.0\r\n";
  if (multipart)
    header += Format("Content-Type: multipart/mixed; boundary=\"=_part_%llu\"\r\n",
                     static_cast<unsigned long long>(seed));
  else
    header += "Content-Type: text/plain; charset=us-ascii\r\n";
  // The second CR LF is the empty line that ends the header block.
  header += "X-Mailer: Example Mail 4.2\r\n\r\n";
  return header;
}

}  // namespace

const char* LoadingName(Loading loading) {
  switch (loading) {
    case Loading::kOrdinary:
      return "ordinary";
    case Loading::kFiltered:
      return "filtered";
    case Loading::kCrOnly:
      return "CR only";
  }
  // Reached only by a value that matches no case.
  return "?";
}

// The result is exactly `size` bytes, unless the header and the fixed parts alone need more; then
// it is longer and nothing is cut.
std::string RealisticMessage(uint64_t seed, size_t size) {
  // The multiplier is odd, so different seeds give different starting states; seed 0 starts at
  // state 1.
  Random random(seed * 0x2545F4914F6CDD1Dull + 1);
  const bool multipart = random.Chance(20);
  std::string text = RealisticHeader(random, seed, multipart);
  auto prose = [&random] { return Sentence(random, 6 + random.Below(8)); };
  if (!multipart) {
    FillTo(text, size, "\r\n", prose);
    return text;
  }
  // Must match the boundary named in the Content-Type header, with the two leading dashes that
  // mark a delimiter line.
  const std::string boundary = Format("--=_part_%llu", static_cast<unsigned long long>(seed));
  const std::string closing = boundary + "--\r\n";
  text += boundary + "\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n";
  // The text part gets 400 to 1199 bytes, or fewer when `size` comes first.
  FillTo(text, std::min(size, text.size() + 400 + random.Below(800)), "\r\n", prose);
  text += "\r\n" + boundary +
          "\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\n";
  // Room is kept for the closing line: for seed 7 that is 14 bytes, so a 2000-byte message is
  // filled to 1986. The comparison comes before the subtraction because size_t would wrap below
  // zero; without room, the attachment stays empty.
  FillTo(text, size > text.size() + closing.size() ? size - closing.size() : text.size(), "\r\n",
         [&random] { return Base64Line(random); });
  text += closing;
  return text;
}

std::string LargeMessage(Loading loading, size_t size) {
  Random random(static_cast<uint64_t>(loading) + 77);
  // With a lone CR the text holds no line feed at all, the condition under which loading rewrites
  // the line ends.
  const char* lineEnd = loading == Loading::kCrOnly ? "\r" : "\r\n";
  // Loading searches for "From: " with its case, so the capitals make it miss and send the text
  // through the filter. No word in the tables brings the lower-case form back.
  const char* fromName = loading == Loading::kFiltered ? "FROM: " : "From: ";
  std::string text;
  text += std::string(fromName) + "Big Sender <big.sender@example.org>" + lineEnd;
  text += std::string("To: Archive <archive@example.org>") + lineEnd;
  text += std::string("Subject: the whole log") + lineEnd;
  text += std::string("Date: Tue, 11 Jan 2000 09:05:00 -0500") + lineEnd;
  text += std::string("Message-Id: <big.1@example.org>") + lineEnd;
  text += std::string("Mime-Version: 1.0") + lineEnd;
  text += lineEnd;
  // Under the filter's 0x7F mask, 0xE9 turns into 'i' and 0x8A into a line feed, which are kept,
  // while 0x01 and 0x7F are dropped.
  FillTo(text, size, lineEnd, [&] {
    std::string line = Sentence(random, 8 + random.Below(6));
    // Latin-1 letters and stray control bytes, for the filter to clean.
    if (loading == Loading::kFiltered) line += random.Chance(50) ? " caf\xE9 \x01" : " \x8A\x7F";
    return line;
  });
  return text;
}

// Sender and date are the same for every index, so all these messages share one display name and
// one time and compete for the same inbox file name. Subject, Message-Id and body come from the
// index.
std::string SameNameMessage(size_t index) {
  Random random(index + 1000003);
  std::string text =
      "From: Same Sender <same.sender@example.org>\r\n"
      "To: Box Owner <owner@example.org>\r\n"
      "Date: Tue, 11 Jan 2000 09:05:00 -0500\r\n";
  text += Format("Subject: note %zu\r\nMessage-Id: <note.%zu@example.org>\r\n\r\n", index, index);
  FillTo(text, 2048, "\r\n", [&random] { return Sentence(random, 10); });
  return text;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  // write may take fewer bytes than asked, so the loop goes on from `done`. A failed open skips
  // it, and an empty text leaves an empty file.
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // close can report a write error that came late, so its failure counts too.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) *error = "cannot write " + path + ": " + std::strerror(errno);
  return ok;
}

namespace {

// `makeText` gets the index and returns the file's bytes. The first failure gives an empty list,
// though files written before it stay in the folder; a `count` of 0 also gives an empty list, with
// `error` untouched.
template <typename MakeText>
std::vector<std::string> WriteMessages(const std::string& folder, size_t count, std::string* error,
                                       MakeText makeText) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < count; ++i) {
    // Padding to five digits keeps name order equal to index order up to 99999.
    const std::string path = folder + Format("/msg-%05zu.eml", i);
    if (!WriteWholeFile(path, makeText(i), error)) return {};
    paths.push_back(path);
  }
  return paths;
}

}  // namespace

std::vector<size_t> RealisticSizes(size_t count) {
  // The seed is fixed, so a smaller count gets the first sizes of a larger one.
  Random random(20000111);
  std::vector<size_t> sizes;
  for (size_t i = 0; i < count; ++i) {
    // Spread evenly on a log scale from 1 to 50 KiB.
    const double fraction = static_cast<double>(random.Below(1u << 20)) / (1u << 20);
    // This is 1024 * 50^fraction: 0 gives 1024 bytes, 0.5 gives 7240, and the top stays just under
    // 51200. Half the messages are thus expected below about 7 KiB.
    sizes.push_back(static_cast<size_t>(1024.0 * std::exp(fraction * std::log(50.0))));
  }
  return sizes;
}

std::vector<std::string> WriteRealisticMessages(const std::string& folder, size_t count,
                                                std::string* error) {
  const std::vector<size_t> sizes = RealisticSizes(count);
  // The index serves as the message's seed and picks its size. Holding `sizes` by reference is
  // fine because the lambda is used up before this returns.
  return WriteMessages(folder, count, error,
                       [&sizes](size_t i) { return RealisticMessage(i, sizes[i]); });
}

std::vector<std::string> WriteSameNameMessages(const std::string& folder, size_t count,
                                               std::string* error) {
  return WriteMessages(folder, count, error, SameNameMessage);
}

std::string WriteLargeMessage(const std::string& folder, Loading loading, size_t size,
                              std::string* error) {
  // Loading and size are both in the name, so different large messages can share a folder without
  // overwriting each other.
  const std::string path = folder + Format("/large-%d-%zu.eml", static_cast<int>(loading), size);
  return WriteWholeFile(path, LargeMessage(loading, size), error) ? path : "";
}

}  // namespace corpus
