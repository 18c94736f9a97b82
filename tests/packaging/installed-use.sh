#!/bin/sh
# SPDX-License-Identifier: MIT
# The installed package used as a user would: as USER (who must exist and
# not be root), the examples it ships, an mbox among them, converted into
# the user's inbox and listed with inbox-list. tests/packaging/fresh-root.sh
# runs it between installing and purging the package, and the package's
# autopkgtest (debian/tests/control) on the installed package.
#
#   tests/packaging/installed-use.sh USER
set -eu
program=tests/packaging/installed-use.sh
user=$1
examples=/usr/share/doc/inbox-import/examples

say() { printf '%s: %s\n' "$program" "$*" >&2; }
fail() { say "$*"; exit 1; }

as_user() { runuser -u "$user" -- env -i HOME="/home/$user" PATH=/usr/bin:/bin TZ=UTC "$@"; }

for path in /usr/bin/inbox-import /usr/lib/inbox-import/libinbox-platform.so.1 \
  /usr/lib/inbox-import/libinbox-mime.so \
  /usr/lib/inbox-import/add-ons/inbox-import.so /usr/share/doc/inbox-import/README.md.gz \
  "$examples/lunch.eml" "$examples/inbox.mbox" /usr/share/man/man1/inbox-import.1.gz \
  /usr/share/bash-completion/completions/catattr /usr/share/zsh/vendor-completions/_inbox-list; do
  [ -e "$path" ] || fail "installed, but $path is missing"
done
/usr/bin/catattr BEOS:TYPE /usr/lib/inbox-import/add-ons/inbox-import.so ||
  say "the add-on image has no file type here (a file system without attributes)"

say "as $user: the examples converted, and listed"
as_user inbox-import -q "$examples/lunch.eml" "$examples/reply.eml"
as_user inbox-import -q --mbox "$examples/inbox.mbox"
listing=$(as_user inbox-list)
printf '%s\n' "$listing"
[ "$(printf '%s\n' "$listing" | grep -c .)" -eq 4 ] || fail "inbox-list lists no 4 messages"
printf '%s\n' "$listing" | grep -q 'Box Owner .*Lunch' || fail "inbox-list misses the lunch message"
# The texts are read through the module the programs load for them.
found=$(as_user inbox-list body:see 2>&1)
printf '%s\n' "$found" | grep -q 'Box Owner .*Lunch' || fail "inbox-list body:see: $found"
inbox=/home/$user/.local/share/inbox-import/boot/home/mail/in
[ "$(stat -c %U "$inbox")" = "$user" ] || fail "the inbox is not the user's own"
index=/home/$user/.cache/inbox-import
[ "$(stat -c '%U %a' "$index")" = "$user 700" ] || fail "the index folder is not the user's alone"
say "used as $user: converted and listed"
