#!/bin/sh
# SPDX-License-Identifier: MIT
# The package on a fresh Debian system, as .ci/run runs it in a new root:
# installed with apt-get from the .deb, used by a user who is not root
# (installed-use.sh: a conversion of the examples it ships, an mbox among
# them, and inbox-list),
# purged with what it pulled in, and nothing of it left behind: the file
# system outside the user's own files and apt's and dpkg's records is as it
# was before, and no path names the package.
#
#   tests/packaging/fresh-root.sh PACKAGE.deb
set -eu
program=tests/packaging/fresh-root.sh
deb=$1
user=inbox-tester

say() { printf '%s: %s\n' "$program" "$*" >&2; }
fail() { say "$*"; exit 1; }

# Every path with its type, permissions and owner, less what changes with
# any apt run (lists, caches, logs, dpkg's and debconf's records) and the
# user's home, which holds what the user made. dpkg's list of each
# package's files (/var/lib/dpkg/info) is kept: a purge removes them.
file_system() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path "/home/$user" \
    -o -path /root -o -path /var/lib/dpkg/triggers -o -path '/var/lib/dpkg/status*' \
    -o -path '/var/lib/dpkg/available*' -o -path '/var/lib/dpkg/lock*' \
    -o -path /var/lib/dpkg/updates \) -prune -o -printf '%y %m %u:%g %p\n' | LC_ALL=C sort
}

apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq passwd >/dev/null # useradd
useradd --create-home "$user"
installed_packages() { dpkg-query -W -f='${db:Status-Status} ${Package}\n' | awk '$1 == "installed" { print $2 }' | LC_ALL=C sort; }
installed_packages >/tmp/packages-before
file_system >/tmp/before

say "apt-get install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
"$(dirname "$0")/installed-use.sh" "$user"
inbox=/home/$user/.local/share/inbox-import/boot/home/mail/in

say "apt-get purge inbox-import, and what it pulled in"
# Every package the installation brought, the package's recommends'
# recommends too, which apt's autoremove keeps while anything suggests them.
installed_packages | comm -13 /tmp/packages-before - >/tmp/brought
DEBIAN_FRONTEND=noninteractive apt-get purge -y $(cat /tmp/brought)
file_system >/tmp/after
if ! diff -u /tmp/before /tmp/after; then
  fail "the file system differs from what it was before the installation (above)"
fi
left=$(find / -xdev \( -path /proc -o -path /root \) -prune -o -name '*inbox-import*' -print |
  grep -v "^/home/$user/") || true
[ -z "$left" ] || fail "left behind: $left"
dpkg-query -W -f='${db:Status-Status}\n' inbox-import 2>/dev/null | grep -q . &&
  fail "dpkg still knows inbox-import"
[ -n "$(ls -A "$inbox")" ] || fail "the purge took the user's messages"
say "installed, used, purged: nothing left behind"
