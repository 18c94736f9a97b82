#include "String.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

unsigned char FoldCase(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

}  // namespace

BString::BString(const char* text) {
  if (text != nullptr) text_.assign(text);
}

BString::BString(const char* text, int32 length) { SetTo(text, length); }

BString& BString::operator=(const char* text) {
  if (text == nullptr)
    text_.clear();
  else
    text_.assign(text);
  return *this;
}

BString& BString::SetTo(const char* text, int32 length) {
  if (text == nullptr || length <= 0)
    text_.clear();
  else
    text_.assign(text, static_cast<size_t>(length));
  return *this;
}

int32 BString::CountChars() const {
  int32 count = 0;
  for (unsigned char c : text_) count += (c & 0xC0) != 0x80;
  return count;
}

int32 BString::FindFirst(const char* text, int32 fromOffset) const {
  if (text == nullptr || fromOffset < 0) return -1;
  size_t at = text_.find(text, static_cast<size_t>(fromOffset));
  return at == std::string::npos ? -1 : static_cast<int32>(at);
}

int32 BString::IFindFirst(const char* text) const {
  if (text == nullptr) return -1;
  const size_t patternLength = std::strlen(text);
  if (patternLength == 0) return 0;
  if (patternLength > text_.size()) return -1;
  const unsigned char first = FoldCase(static_cast<unsigned char>(text[0]));
  const size_t last = text_.size() - patternLength;
  for (size_t at = 0; at <= last; ++at) {
    if (FoldCase(static_cast<unsigned char>(text_[at])) != first) continue;
    size_t i = 1;
    while (i < patternLength && FoldCase(static_cast<unsigned char>(text_[at + i])) ==
                                    FoldCase(static_cast<unsigned char>(text[i])))
      ++i;
    if (i == patternLength) return static_cast<int32>(at);
  }
  return -1;
}

int BString::ICompare(const char* text, int32 length) const {
  if (text == nullptr) text = "";
  const char* mine = String();
  for (int32 i = 0; i < length; ++i) {
    unsigned char a = FoldCase(static_cast<unsigned char>(mine[i]));
    unsigned char b = FoldCase(static_cast<unsigned char>(text[i]));
    if (a != b) return a < b ? -1 : 1;
    if (a == '\0') break;
  }
  return 0;
}

BString& BString::Truncate(int32 length, bool lazy) {
  if (length < 0) length = 0;
  if (static_cast<size_t>(length) < text_.size()) {
    text_.resize(static_cast<size_t>(length));
    if (!lazy) text_.shrink_to_fit();
  }
  return *this;
}

BString& BString::Remove(int32 fromOffset, int32 length) {
  if (fromOffset < 0 || length <= 0) return *this;
  if (static_cast<size_t>(fromOffset) >= text_.size()) return *this;
  text_.erase(static_cast<size_t>(fromOffset), static_cast<size_t>(length));
  return *this;
}

BString& BString::RemoveSet(const char* set) {
  if (set == nullptr || *set == '\0') return *this;
  std::array<bool, 256> inSet{};
  for (const char* c = set; *c != '\0'; ++c) inSet[static_cast<unsigned char>(*c)] = true;
  text_.erase(std::remove_if(text_.begin(), text_.end(),
                             [&inSet](char c) { return inSet[static_cast<unsigned char>(c)]; }),
              text_.end());
  return *this;
}

BString& BString::Prepend(const char* text) {
  if (text != nullptr) text_.insert(0, text);
  return *this;
}

BString& BString::operator+=(const char* text) {
  if (text != nullptr) text_.append(text);
  return *this;
}

BString& BString::operator+=(char c) {
  text_.push_back(c);
  return *this;
}

BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset) {
  if (replaceThis == nullptr || *replaceThis == '\0' || fromOffset < 0) return *this;
  if (withThis == nullptr) withThis = "";
  const size_t oldLength = std::strlen(replaceThis);
  size_t at = text_.find(replaceThis, static_cast<size_t>(fromOffset));
  if (at == std::string::npos) return *this;
  // Built into a new string in one pass, so that many replacements cost no
  // more than one copy of the text.
  std::string result;
  result.reserve(text_.size());
  size_t copied = 0;
  for (; at != std::string::npos; at = text_.find(replaceThis, copied)) {
    result.append(text_, copied, at - copied);
    result.append(withThis);
    copied = at + oldLength;
  }
  result.append(text_, copied, std::string::npos);
  text_.swap(result);
  return *this;
}

BString& BString::CopyInto(BString& into, int32 fromOffset, int32 length) const {
  if (&into == this) {
    BString copy(*this);
    return copy.CopyInto(into, fromOffset, length);
  }
  if (fromOffset < 0 || length <= 0 || static_cast<size_t>(fromOffset) >= text_.size()) {
    into.text_.clear();
    return into;
  }
  into.text_.assign(text_, static_cast<size_t>(fromOffset), static_cast<size_t>(length));
  return into;
}

BString& BString::operator<<(const char* text) { return *this += text; }

BString& BString::operator<<(const BString& text) {
  text_.append(text.text_);
  return *this;
}

BString& BString::operator<<(char c) { return *this += c; }

BString& BString::operator<<(int32 value) {
  text_.append(std::to_string(value));
  return *this;
}

bool BString::operator==(const char* other) const {
  if (other == nullptr) other = "";
  return text_.size() == std::strlen(other) && text_ == other;
}
