// SPDX-License-Identifier: MIT
#include "fuzz/ExpectedMail.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

namespace {

const std::string::size_type kNone = std::string::npos;

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Changes bytes one for one, so an offset found in the folded copy is valid in the original;
// HeaderValue depends on that.
std::string Folded(std::string text) {
  for (char& c : text) c = FoldCase(c);
  return text;
}

// strchr also matches the set's closing NUL, so a NUL in the text would be dropped too.
std::string WithoutAny(std::string text, const char* set) {
  std::string kept;
  for (char c : text)
    if (std::strchr(set, c) == nullptr) kept += c;
  return kept;
}

// Text with "From: ", in exactly this case, before its first NUL is kept as it is up to that NUL.
// Anything else is filtered over its full size, past any NUL.
std::string LoadedText(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string untilNul(bytes, ::strnlen(bytes, size));
  std::string body;
  if (untilNul.find("From: ") != kNone) {
    body = untilNul;
  } else {
    for (size_t i = 0; i < size; ++i) {
      // The top bit is cleared before the test, so 0xC1 is kept as 'A', while 0x80 becomes NUL and
      // is dropped.
      const char c = static_cast<char>(data[i] & 0x7F);
      if ((c >= 0x09 && c <= 0x0D) || (c >= 0x20 && c <= 0x7E)) body += c;
    }
  }
  // A single '\n' anywhere leaves the text alone; without one, "a\rb" becomes "a\r\nb".
  if (body.find('\n') != kNone) return body;
  std::string evened;
  for (char c : body) {
    evened += c;
    if (c == '\r') evened += '\n';
  }
  return evened;
}

struct TextLine {
  size_t offset;        // of its first byte
  std::string text;     // without its line end
  size_t feed = kNone;  // offset of the line feed that ends it, if one does
};

// The text cut at every line feed; a carriage return before a line feed or
// before the end of the text goes with the line end.
std::vector<TextLine> LinesOf(const std::string& body) {
  std::vector<TextLine> lines;
  size_t offset = 0;
  while (offset < body.size()) {
    const size_t feed = body.find('\n', offset);
    size_t stop = feed == kNone ? body.size() : feed;
    const size_t next = feed == kNone ? body.size() : feed + 1;
    if (stop > offset && body[stop - 1] == '\r') --stop;
    lines.push_back({offset, body.substr(offset, stop - offset), feed});
    offset = next;
  }
  return lines;
}

// How many lines the header block has: those before the first empty one.
size_t HeaderLineCount(const std::vector<TextLine>& lines) {
  size_t count = 0;
  while (count < lines.size() && !lines[count].text.empty()) ++count;
  return count;
}

struct Header {
  bool found = false;
  size_t offset = 0;
  std::string value;
};

// The first header line that starts with the name up to its colon, any
// letter case; its rest and the continuation lines after it joined, blanks
// at the start and every CR and LF taken out.
Header HeaderValue(const std::vector<TextLine>& lines, size_t headerLines, const char* name) {
  const std::string wanted = Folded(std::string(name, std::strchr(name, ':') + 1));
  Header header;
  for (size_t i = 0; i < headerLines && !header.found; ++i) {
    if (Folded(lines[i].text.substr(0, wanted.size())) != wanted) continue;
    header.found = true;
    header.offset = lines[i].offset;
    std::string value = lines[i].text.substr(wanted.size());
    for (size_t j = i + 1; j < headerLines; ++j) {
      const char first = lines[j].text[0];
      if (first != ' ' && first != '\t') break;
      value += lines[j].text;
    }
    value.erase(0, std::min(value.size(), value.find_first_not_of(" \t")));
    header.value = WithoutAny(value, "\r\n");
  }
  return header;
}

// `Ann "A" <a@b>` gives `Ann A ` with its last space, and `<a@b>`, whose bracket comes first,
// gives `a@b`. If nothing is left, the whole From value serves.
std::string DisplayName(const std::string& from) {
  std::string name = from;
  const size_t bracket = from.find('<');
  if (bracket != kNone && bracket > 0) name.resize(bracket);
  name = WithoutAny(name, "<\">");
  return name.empty() ? from : name;
}

std::string ReplyAddress(std::string reply, const std::string& inReplyTo, const std::string& from) {
  if (!reply.empty() && reply == inReplyTo) {
    const size_t dot = reply.find('.');
    if (dot != kNone && dot > 0) {
      reply = "<" + reply.substr(dot + 1);
      if (reply.find('>') == kNone) reply += '>';
    }
  } else if (reply.empty()) {
    reply = from;
    const size_t bracket = reply.find('<');
    if (bracket != kNone && bracket > 0) reply.erase(0, bracket);
  }
  return reply;
}

// Reads a Date value the way mail writes one, left to right, with an
// index into it.
class DateParse {
 public:
  explicit DateParse(const std::string& date) : date_(date) {}

  // The instant, or 0 for no date or one outside 32 bits.
  int32_t Seconds() {
    Blanks();
    if (IsAlpha(Next()) && !Weekday()) return 0;
    const std::string day = Run(IsDigitChar);
    if (day.empty() || day.size() > 2 || Blanks() == 0) return 0;
    const int month = MonthNumber(Run(IsAlpha));
    if (month == 0 || Blanks() == 0) return 0;
    const std::string yearText = Run(IsDigitChar);
    if (yearText.size() < 2 || yearText.size() > 4 || Blanks() == 0) return 0;
    int64_t year = std::stoll(yearText);
    if (yearText.size() == 2) year += year >= 50 ? 1900 : 2000;
    if (yearText.size() == 3) year += 1900;
    const int64_t dayNumber = std::stoll(day);
    if (year == 0 || dayNumber < 1 || dayNumber > MonthLength(year, month)) return 0;
    int64_t clock = 0;
    if (!Clock(&clock)) return 0;
    const int64_t seconds =
        (DaysSince1970(year, month) + dayNumber - 1) * 86400 + clock - ZoneOffset();
    if (seconds < INT32_MIN || seconds > INT32_MAX) return 0;
    return static_cast<int32_t>(seconds);
  }

 private:
  static bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
  static bool IsLeap(int64_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }
  static int64_t MonthLength(int64_t year, int month) {
    if (month == 2) return IsLeap(year) ? 29 : 28;
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
  }
  // Days from 1970-01-01 to the first of the month; every year from 1 on
  // has its leap days counted as y/4 - y/100 + y/400.
  static int64_t DaysSince1970(int64_t year, int month) {
    const auto leapDaysThrough = [](int64_t y) { return y / 4 - y / 100 + y / 400; };
    int64_t days = (year - 1970) * 365 + leapDaysThrough(year - 1) - leapDaysThrough(1969);
    for (int m = 1; m < month; ++m) days += MonthLength(year, m);
    return days;
  }
  static int MonthNumber(const std::string& word) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.size() < 3) return 0;
    const std::string start = Folded(word.substr(0, 3));
    for (int i = 0; i < 12; ++i)
      if (start == kMonths[i]) return i + 1;
    return 0;
  }

  char Next() const { return at_ < date_.size() ? date_[at_] : '\0'; }
  size_t Blanks() {
    const size_t from = at_;
    while (Next() == ' ' || Next() == '\t') ++at_;
    return at_ - from;
  }
  std::string Run(bool (*kind)(char)) {
    const size_t from = at_;
    while (kind(Next())) ++at_;
    return date_.substr(from, at_ - from);
  }
  bool Weekday() {
    static const char* const kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    const std::string word = Run(IsAlpha);
    const std::string start = word.size() >= 3 ? Folded(word.substr(0, 3)) : "";
    if (std::find(std::begin(kDays), std::end(kDays), start) == std::end(kDays)) return false;
    Blanks();
    if (Next() != ',') return false;
    ++at_;
    Blanks();
    return true;
  }
  // Seconds into the day of "h:mm" or "h:mm:ss" (hours of one or two
  // digits), false when it is not there whole or out of range.
  bool Clock(int64_t* seconds) {
    const std::string hours = Run(IsDigitChar);
    if (hours.empty() || hours.size() > 2 || Next() != ':') return false;
    ++at_;
    const std::string minutes = Run(IsDigitChar);
    std::string secondsText = "0";
    if (minutes.size() != 2) return false;
    if (Next() == ':') {
      ++at_;
      secondsText = Run(IsDigitChar);
      if (secondsText.size() != 2 || Next() == ':') return false;
    }
    const int64_t h = std::stoll(hours), m = std::stoll(minutes), s = std::stoll(secondsText);
    if (h > 23 || m > 59 || s > 60) return false;
    *seconds = h * 3600 + m * 60 + s;
    return true;
  }
  // Seconds east of UTC of the zone after the clock; 0 for none or one not
  // known.
  int64_t ZoneOffset() {
    Blanks();
    const char sign = Next();
    if (sign == '+' || sign == '-') {
      ++at_;
      const std::string digits = Run(IsDigitChar);
      if (digits.size() != 4) return 0;
      const int64_t offset =
          std::stoll(digits.substr(0, 2)) * 3600 + std::stoll(digits.substr(2)) * 60;
      return sign == '-' ? -offset : offset;
    }
    static const std::map<std::string, int> kNamed = {
        {"ut", 0},   {"gmt", 0},  {"z", 0},    {"est", -5}, {"edt", -4}, {"cst", -6},
        {"cdt", -5}, {"mst", -7}, {"mdt", -6}, {"pst", -8}, {"pdt", -7}};
    const auto named = kNamed.find(Folded(Run(IsAlpha)));
    return named == kNamed.end() ? 0 : named->second * int64_t{3600};
  }

  const std::string& date_;
  size_t at_ = 0;
};

// Where the header ends: past the first "\r\n\r" when there is one, else
// at the line feed of the first empty line, else 2.
int32_t HeaderLengthOf(const std::string& body, const std::vector<TextLine>& lines,
                       size_t headerLines) {
  const size_t crLfCr = body.find("\r\n\r");
  if (crLfCr != kNone) return static_cast<int32_t>(crLfCr + 3);
  if (headerLines < lines.size() && lines[headerLines].feed != kNone)
    return static_cast<int32_t>(lines[headerLines].feed);
  return 2;
}

// Counts every byte except UTF-8 continuation bytes (10xxxxxx), so the two bytes C3 A9 count as
// one character.
int32_t CharacterCount(const std::string& text) {
  int32_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

ExpectedMail ExpectMail(const uint8_t* data, size_t size) {
  ExpectedMail mail;
  mail.body = LoadedText(data, size);
  const std::string& body = mail.body;
  const std::vector<TextLine> lines = LinesOf(body);
  const size_t headerLines = HeaderLineCount(lines);
  const auto value = [&](const char* name) { return HeaderValue(lines, headerLines, name).value; };
  mail.to = value("To: ");
  mail.cc = value("Cc: ");
  mail.from = value("From: ");
  mail.subject = value("Subject: ");
  mail.priority = value("Priority: ");
  mail.mime = value("Mime-Version: ");
  mail.messageId = WithoutAny(value("Message-Id: "), "<>");
  mail.reply = ReplyAddress(value("Reply-To: "), value("In-Reply-To: "), mail.from);
  mail.name = DisplayName(mail.from);
  mail.date = value("Date: ");
  mail.when = DateParse(mail.date).Seconds();

  mail.headerLength = HeaderLengthOf(body, lines, headerLines);
  mail.contentLength = CharacterCount(body) - mail.headerLength;
  const size_t multipart = body.find("Content-Type: multipart/mixed;");
  mail.hasAttachment = multipart != kNone && multipart > 0 ? 1 : 0;
  return mail;
}
