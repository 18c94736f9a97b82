# Sourced by .ci/run and .ci/in-root: the mounts under a folder, and their
# unmounting, deepest first.

# The mount points at or under folder $1 in this mount namespace, deepest
# (most recently mounted) first.
mounts_under() {
  local folder=$1 line target
  findmnt --list --noheadings --raw --output TARGET | tac | while IFS= read -r line; do
    target=$(printf '%b' "$line") # findmnt writes a blank as \x20
    case "$target" in "$folder" | "$folder"/*) printf '%s\n' "$target" ;; esac
  done
}

# Unmounts everything at or under folder $1: plainly first, then as a last
# resort detached (lazily). Fails, naming what is left, when anything stays.
unmount_under() {
  local folder=$1 how target
  local -a targets
  for how in plain plain lazy; do
    mapfile -t targets < <(mounts_under "$folder")
    [ "${#targets[@]}" -eq 0 ] && return 0
    for target in "${targets[@]}"; do
      if [ "$how" = lazy ]; then
        umount --lazy "$target" 2>/dev/null || true
      else
        umount "$target" 2>/dev/null || true
      fi
    done
  done
  mapfile -t targets < <(mounts_under "$folder")
  [ "${#targets[@]}" -eq 0 ] && return 0
  printf 'still mounted: %s\n' "${targets[@]}" >&2
  return 1
}
