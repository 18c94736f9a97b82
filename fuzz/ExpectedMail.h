// SPDX-License-Identifier: MIT
// What converting one message must leave in the inbox, worked out from
// the source bytes alone and independently of the converter, so that the
// fuzzer can hold the converter's result against it.
#ifndef FUZZ_EXPECTED_MAIL_H
#define FUZZ_EXPECTED_MAIL_H

#include <cstddef>
#include <cstdint>
#include <string>

struct ExpectedMail {
  // The text of the inbox file: the bytes up to the first NUL when they
  // hold "From: ", otherwise every text byte with its eighth bit cleared;
  // carriage returns become CR LF when there is no line feed at all.
  std::string body;
  // The header values: the first line of the header block that begins
  // with the name and colon, continuation lines unfolded; "" when absent.
  std::string to;
  std::string cc;
  std::string from;
  std::string subject;
  std::string priority;
  std::string mime;
  std::string messageId;  // without '<' and '>'
  std::string reply;      // reshaped or defaulted from `from`
  std::string name;       // the display name
  std::string date;       // the Date value as found
  // The instant the Date value names, its zone applied; 0 when it is no
  // date or lies outside 32 bits.
  int32_t when = 0;
  int32_t headerLength = 0;
  int32_t contentLength = 0;
  int32_t hasAttachment = 0;
};

ExpectedMail ExpectMail(const uint8_t* data, size_t size);

#endif  // FUZZ_EXPECTED_MAIL_H
