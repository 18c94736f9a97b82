# SPDX-License-Identifier: MIT
# Sourced by .ci/run and .ci/in-root: the mounts under a folder, and their
# unmounting, deepest first.

# Prints the mount points at or under folder $1 in this mount namespace,
# deepest (most recently mounted) first. Fails when they cannot be listed.
mounts_under() {
  local folder=$1 listing line target
  listing=$(findmnt --raw --noheadings --output TARGET) || return 1
  [ -n "$listing" ] || return 1 # there is always at least /
  while IFS= read -r line; do
    target=$(printf '%b' "$line") # findmnt writes a blank as \x20
    case "$target" in "$folder" | "$folder"/*) printf '%s\n' "$target" ;; esac
  done < <(tac <<<"$listing")
}

# Unmounts everything at or under folder $1: plainly first, then as a last
# resort detached (lazily). Fails, naming what is left, when anything stays
# or the mounts cannot be listed.
unmount_under() {
  local folder=$1 how target listing
  for how in plain plain lazy check; do
    listing=$(mounts_under "$folder") || {
      echo "cannot list the mounts under $folder" >&2
      return 1
    }
    [ -z "$listing" ] && return 0
    [ "$how" = check ] && break
    while IFS= read -r target; do
      if [ "$how" = lazy ]; then
        umount --lazy "$target" 2>/dev/null || true
      else
        umount "$target" 2>/dev/null || true
      fi
    done <<<"$listing"
  done
  printf 'still mounted: %s\n' "$listing" >&2
  return 1
}
