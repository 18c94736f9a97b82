// SPDX-License-Identifier: MIT
#include "host/known/ArrivalCheck.h"

#include <cstring>
#include <utility>

#include "host/known/MailFlags.h"
#include "host/known/TextDigest.h"
#include "platform/TypeConstants.h"

namespace {

// A header block larger than any a mail program writes is read no further:
// flags after it are not looked for.
constexpr size_t kLargestHeaderBlock = 1 << 20;

std::string_view FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
}

}  // namespace

void ArrivalCheck::BeginItem(const SelectionItem& item) {
  label_ = item.label;
  mboxMessage_ = item.messageNumber > 0;
  verdict_.reset();
  digest_.reset();
}

ArrivalCheck::Verdict ArrivalCheck::Check(BNode& file, int fd) {
  if (!verdict_) verdict_ = Decide(file, fd);
  return *verdict_;
}

void ArrivalCheck::Named() {
  if (known_ != nullptr && digest_) known_->Add(*digest_);
  digest_.reset();
}

void ArrivalCheck::Waiting(uint64 ticket) {
  if (!digest_) return;
  waitingTexts_.insert(digest_->sha256);
  waiting_[ticket] = *std::exchange(digest_, std::nullopt);
}

void ArrivalCheck::WaitingSettled(uint64 ticket, bool named) {
  const auto found = waiting_.find(ticket);
  if (found == waiting_.end()) return;
  waitingTexts_.erase(waitingTexts_.find(found->second.sha256));
  if (named && known_ != nullptr) known_->Add(found->second);
  waiting_.erase(found);
}

ArrivalCheck::Verdict ArrivalCheck::Decide(BNode& file, int fd) {
  Verdict verdict;
  if (known_ != nullptr) {
    // A file that cannot be read back is named as it is: only a text
    // known whole is left out.
    Made<TextDigest> digest = DigestOfFile(fd);
    if (digest.Ok()) {
      digest_ = digest.Take();
      if (waitingTexts_.count(digest_->sha256) != 0 || known_->Has(*digest_)) {
        verdict.file = WholeFile::kLeaveUnnamed;
        verdict.alreadyInInbox = true;
        return verdict;
      }
    }
  }
  if (keepFlags_) {
    verdict.failure = KeepFlags(file, fd);
    if (verdict.failure != B_OK) verdict.file = WholeFile::kLeaveUnnamed;
  }
  return verdict;
}

status_t ArrivalCheck::KeepFlags(BNode& file, int fd) const {
  MailFlags flags;
  if (mboxMessage_) {
    const StatusLines lines = StatusLinesOf(HeaderBlockOf(fd, kLargestHeaderBlock));
    flags = FlagsOfMboxStatus(lines.status, lines.xStatus);
  } else {
    flags = FlagsOfMaildirName(FileNameOf(label_));
  }
  const char* word = StatusWord(flags);
  // "New" is the add-on's own word: it stands already.
  if (std::strcmp(word, "New") == 0) return B_OK;
  const ssize_t written =
      file.WriteAttr("MAIL:status", B_STRING_TYPE, 0, word, std::strlen(word) + 1);
  return written < 0 ? static_cast<status_t>(written) : B_OK;
}
