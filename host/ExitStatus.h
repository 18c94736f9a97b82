// The exit statuses of inbox-import, as --help and the manual give them.
#ifndef HOST_EXIT_STATUS_H
#define HOST_EXIT_STATUS_H

constexpr int kAllConverted = 0;
constexpr int kRunFailed = 1;
constexpr int kUsageError = 2;
constexpr int kSomeNotConverted = 3;

#endif  // HOST_EXIT_STATUS_H
