#!/bin/sh
# SPDX-License-Identifier: MIT
# fresh_output.sh LAYOUT FOLDER EXPECTED WORK: run before every timed run
# (hyperfine's --prepare) and once after the last. It checks that the
# previous run into FOLDER left EXPECTED messages, removes what it left,
# writes back everything pending on the file system of WORK so that the
# next run starts with nothing to flush, and makes the empty folder the
# next run writes into. LAYOUT says where the messages are:
#   inbox    FOLDER is a boot folder; the host makes FOLDER/home/mail/in
#   folder   FOLDER itself (made here)
#   maildir  FOLDER/new of a maildir (made here, with cur/ and tmp/)
# Messages are the regular files there, so that a folder kept beside them
# (attributes that did not fit the file) is not counted. A failure is
# written to standard error and to WORK/prepare.log, and stops hyperfine.
set -eu
layout=$1 folder=$2 expected=$3 work=$4

fail() {
  echo "fresh_output.sh: $*" | tee -a "$work/prepare.log" >&2
  exit 1
}

case $layout in
  inbox) messages=$folder/home/mail/in ;;
  folder) messages=$folder ;;
  maildir) messages=$folder/new ;;
  *) fail "unknown layout $layout" ;;
esac

if [ -e "$folder" ]; then
  found=$(find "$messages" -mindepth 1 -maxdepth 1 -type f | wc -l)
  [ "$found" -eq "$expected" ] ||
    fail "expected $expected messages in $messages, found $found"
  rm -rf "$folder"
fi
sync -f "$work"
case $layout in
  folder) mkdir "$folder" ;;
  maildir) mkdir -p "$folder/cur" "$folder/new" "$folder/tmp" ;;
esac
