// SPDX-License-Identifier: MIT
#include "fuzz/ExpectedMail.h"

#include <cstring>

namespace {

const std::string::size_type kNone = std::string::npos;

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string Folded(std::string text) {
  for (char& c : text) c = FoldCase(c);
  return text;
}

std::string WithoutAny(std::string text, const char* set) {
  std::string kept;
  for (char c : text)
    if (std::strchr(set, c) == nullptr) kept += c;
  return kept;
}

std::string LoadedText(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string untilNul(bytes, ::strnlen(bytes, size));
  std::string body;
  if (untilNul.find("From: ") != kNone) {
    body = untilNul;
  } else {
    for (size_t i = 0; i < size; ++i) {
      const char c = static_cast<char>(data[i] & 0x7F);
      if ((c >= 0x09 && c <= 0x0D) || (c >= 0x20 && c <= 0x7E)) body += c;
    }
  }
  if (body.find('\n') != kNone) return body;
  std::string evened;
  for (char c : body) {
    evened += c;
    if (c == '\r') evened += '\n';
  }
  return evened;
}

// The first occurrence of the name in any letter case, and what follows it
// up to the next carriage return, line ends removed; "" when the name is
// missing or no carriage return follows.
std::string HeaderValue(const std::string& body, const std::string& foldedBody, const char* name) {
  const size_t at = foldedBody.find(Folded(name));
  if (at == kNone) return "";
  const size_t end = body.find('\r', at);
  if (end == kNone) return "";
  const size_t start = at + std::strlen(name);
  return WithoutAny(body.substr(start, end - start), "\r\n");
}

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

bool StartsWithWeekday(const std::string& date) {
  static const char* const kWeekdays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  const std::string start = Folded(date.substr(0, 3));
  for (const char* weekday : kWeekdays)
    if (start == weekday) return true;
  return false;
}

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
  const std::string folded = Folded(body);
  mail.to = HeaderValue(body, folded, "To: ");
  mail.cc = HeaderValue(body, folded, "Cc: ");
  mail.from = HeaderValue(body, folded, "From: ");
  mail.subject = HeaderValue(body, folded, "Subject: ");
  mail.priority = HeaderValue(body, folded, "Priority: ");
  mail.mime = HeaderValue(body, folded, "Mime-Version: ");
  mail.messageId = WithoutAny(HeaderValue(body, folded, "Message-Id: "), "<>");
  mail.reply = ReplyAddress(HeaderValue(body, folded, "Reply-To: "),
                            HeaderValue(body, folded, "In-Reply-To: "), mail.from);
  mail.name = DisplayName(mail.from);
  mail.date = HeaderValue(body, folded, "Date: ");
  mail.dateHasWeekday = StartsWithWeekday(mail.date);

  const size_t emptyLine = body.find("\r\n\r");
  mail.headerLength = emptyLine == kNone ? 2 : static_cast<int32_t>(emptyLine + 3);
  mail.contentLength = CharacterCount(body) - mail.headerLength;
  const size_t multipart = body.find("Content-Type: multipart/mixed;");
  mail.hasAttachment = multipart != kNone && multipart > 0 ? 1 : 0;
  return mail;
}
