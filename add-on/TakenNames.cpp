// SPDX-License-Identifier: MIT
#include "add-on/TakenNames.h"

namespace {

std::string KeyOf(const BString& name) {
  return std::string(name.String(), static_cast<size_t>(name.Length()));
}

}  // namespace

int32 TakenNames::FirstNotKnownTaken(const BString& name, int32 when) const {
  const auto found = taken_.find(KeyOf(name));
  if (found == taken_.end()) return when;
  const Runs& runs = found->second;
  // Each step leaves a whole run behind; runs that meet are joined, so
  // only the wrap past the largest time takes a second step.
  for (size_t steps = 0; steps <= runs.size(); ++steps) {
    // Runs never overlap or touch, so the last one that starts at or before `when` is the sole run
    // that can hold it.
    auto run = runs.upper_bound(when);
    if (run == runs.begin()) return when;
    --run;
    if (when > run->second) return when;
    when = NextSecond(run->second);
  }
  return when;
}

void TakenNames::MarkTaken(const BString& name, int32 when) {
  Runs& runs = taken_[KeyOf(name)];
  auto next = runs.upper_bound(when);
  if (next != runs.begin()) {
    auto run = std::prev(next);
    if (when <= run->second) return;  // known already
    // The check against INT32_MAX comes first because adding 1 to it would overflow.
    if (run->second != INT32_MAX && run->second + 1 == when) {
      run->second = when;
      // The new second may close a gap: with runs 5 to 6 and 8 to 9, marking 7 leaves one run, 5
      // to 9.
      if (next != runs.end() && when != INT32_MAX && next->first == when + 1) {
        run->second = next->second;
        runs.erase(next);
      }
      return;
    }
  }
  if (next != runs.end() && when != INT32_MAX && next->first == when + 1) {
    // A map's key can't be changed, so a run that grows downwards is replaced; its end is copied
    // before the erase invalidates `next`.
    const int32 last = next->second;
    runs.erase(next);
    runs.emplace(when, last);
    return;
  }
  runs.emplace(when, when);
}

void TakenNames::MarkTakenByThisRun(const BString& name, int32 when) {
  // Looked up with count, because operator[] would create the entry.
  if (taken_.count(KeyOf(name)) != 0) MarkTaken(name, when);
}
