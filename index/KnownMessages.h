// SPDX-License-Identifier: MIT
// Which messages an inbox already holds, known by the hash of their text
// (TextHashOf): what inbox-import asks before it puts a message in, so
// that a message converted twice is kept once. The answer comes from the
// inbox's index, brought up to date first as inbox-list does (the two
// share it); where the index cannot be used, from the inbox's files
// themselves, each hashed. It never guesses.
#ifndef INDEX_KNOWN_MESSAGES_H
#define INDEX_KNOWN_MESSAGES_H

#include <memory>
#include <set>
#include <string>
#include <string_view>

class MessageIndex;

class KnownMessages {
 public:
  // Learns what the folder `inbox` holds: through its index in
  // `indexFolder` (IndexLocation.h; "" for none), or, when that cannot be
  // kept, by reading every file, with the reason in `*remark` ("" when the
  // index served). Null, with the reason in `*error`, when the folder
  // itself cannot be read; a folder that does not exist yet holds nothing.
  static std::unique_ptr<KnownMessages> Open(const std::string& inbox,
                                             const std::string& indexFolder, std::string* remark,
                                             std::string* error);
  ~KnownMessages();
  KnownMessages(const KnownMessages&) = delete;
  KnownMessages& operator=(const KnownMessages&) = delete;

  // Sets `*held` to whether the inbox held, when opened, a message whose
  // text hash is `hash`, or one was Added since. False, with `*held`
  // unset, when the index cannot answer now.
  [[nodiscard]] bool Holds(std::string_view hash, bool* held) const;
  // Notes a message put into the inbox since it was opened.
  void Add(const std::string& hash) { added_.insert(hash); }

 private:
  KnownMessages() = default;
  bool ReadThroughIndex(const std::string& inbox, const std::string& indexFolder,
                        std::string* remark);
  bool ReadEveryFile(const std::string& inbox, std::string* error);

  std::unique_ptr<MessageIndex> index_;
  std::set<std::string, std::less<>> added_;  // and, without an index, all that are held
};

#endif  // INDEX_KNOWN_MESSAGES_H
