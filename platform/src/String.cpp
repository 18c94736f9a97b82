// SPDX-License-Identifier: MIT
#include "platform/String.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

unsigned char FoldCase(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The index of the last byte of the pattern that is neither a letter nor a
// space, or `length` when there is none.
size_t AnchorOf(const char* pattern, size_t length) {
  for (size_t i = length; i-- > 0;) {
    const unsigned char c = static_cast<unsigned char>(pattern[i]);
    if (!IsLetter(c) && c != ' ') return i;
  }
  return length;
}

// Whether the `length` bytes at `at` equal those of the pattern, letter
// case aside.
bool EqualsFolded(const char* at, const char* pattern, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (FoldCase(static_cast<unsigned char>(at[i])) !=
        FoldCase(static_cast<unsigned char>(pattern[i])))
      return false;
  return true;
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

char* BString::LockBuffer(int32 maxLength) {
  if (maxLength > Length()) text_.resize(static_cast<size_t>(maxLength));
  return &text_[0];
}

BString& BString::UnlockBuffer(int32 length) {
  const size_t size = text_.size();
  size_t kept = size;
  if (length < 0) {
    const void* nul = std::memchr(text_.data(), '\0', size);
    if (nul != nullptr) kept = static_cast<size_t>(static_cast<const char*>(nul) - text_.data());
  } else {
    kept = std::min(size, static_cast<size_t>(length));
  }
  text_.resize(kept);
  return *this;
}

int32 BString::CountChars() const {
  // Every byte but a continuation byte (bit 7 set, bit 6 clear, so below
  // -64 read as a signed byte) starts a character.
  const char* data = text_.data();
  const size_t size = text_.size();
  size_t continuations = 0;
  size_t at = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: each lane counts its continuation bytes,
  // at most 255 rounds before the lanes are summed so none overflows.
  const __m128i below = _mm_set1_epi8(-64);
  while (size - at >= 16) {
    const size_t rounds = std::min<size_t>((size - at) / 16, 255);
    __m128i counts = _mm_setzero_si128();
    for (size_t i = 0; i < rounds; ++i, at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      counts = _mm_sub_epi8(counts, _mm_cmplt_epi8(bytes, below));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    continuations += static_cast<size_t>(_mm_cvtsi128_si64(sums)) +
                     static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; at < size; ++at) continuations += static_cast<signed char>(data[at]) < -64;
  return static_cast<int32>(size - continuations);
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
  const char* data = text_.data();
  const size_t last = text_.size() - patternLength;
  // Letter case matters for letters only. A byte of the pattern that is
  // neither a letter nor a space (the ':' of a header name) is looked for
  // as it stands, and only there is the rest compared: a text without the
  // header is then passed over at the speed of a byte search.
  const size_t anchor = AnchorOf(text, patternLength);
  if (anchor == patternLength) {
    for (size_t at = 0; at <= last; ++at)
      if (EqualsFolded(data + at, text, patternLength)) return static_cast<int32>(at);
    return -1;
  }
  // The byte search jumps to the next place holding the anchor byte; from
  // there sixteen places at a time are sifted, keeping those that also
  // hold the pattern's first byte (in either case) where it starts. The
  // header block, dense with colons, then costs one search per sixteen
  // places rather than one per colon.
#if defined(__SSE2__)
  const unsigned char first = static_cast<unsigned char>(text[0]);
  const bool firstIsLetter = IsLetter(first);
  const __m128i anchorByte = _mm_set1_epi8(text[anchor]);
  const __m128i caseBit = _mm_set1_epi8(firstIsLetter ? 0x20 : 0);
  const __m128i firstByte =
      _mm_set1_epi8(static_cast<char>(firstIsLetter ? (first | 0x20) : first));
#endif
  for (size_t from = 0; from <= last;) {
    const void* hit = std::memchr(data + from + anchor, text[anchor], last - from + 1);
    if (hit == nullptr) return -1;
    from = static_cast<size_t>(static_cast<const char*>(hit) - data) - anchor;
#if defined(__SSE2__)
    if (from + 15 <= last) {
      const __m128i atAnchor =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + anchor));
      const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
      const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(atAnchor, anchorByte),
                                         _mm_cmpeq_epi8(_mm_or_si128(atFirst, caseBit), firstByte));
      for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(both)); mask != 0;
           mask &= mask - 1) {
        const size_t at = from + static_cast<size_t>(__builtin_ctz(mask));
        if (EqualsFolded(data + at, text, patternLength)) return static_cast<int32>(at);
      }
      from += 16;
      continue;
    }
#endif
    if (EqualsFolded(data + from, text, patternLength)) return static_cast<int32>(from);
    ++from;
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
  // more than one copy of the text. The replacements are counted first, so
  // that the new string is allocated once at its final length: growing it
  // would double its buffer and hold the text three times over at the end.
  const size_t newLength = std::strlen(withThis);
  size_t count = 0;
  for (size_t found = at; found != std::string::npos;
       found = text_.find(replaceThis, found + oldLength))
    ++count;
  std::string result;
  result.reserve(text_.size() - count * oldLength + count * newLength);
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
