#!/usr/bin/env bash
# The four packages of this build in a clean Debian system, as a site's workstation gets them:
# a minimal Debian debootstrapped into a folder of the build (made once and kept there as a
# tarball for later runs), the packages installed into it with apt from the Debian archive this
# machine's apt uses, the first run by an administrator's account, then quivdesk started by
# clerks on a display with the database stamped one version ahead of the program, one behind
# and the same: no package-owned file is written, every message says what to do, a second
# account meets no folder question, and the site's next packages in the shared program folder
# are installed by the updater (as root, whose consent it needs no tool for). Then the engine's
# registration, the packages' descriptions as apt shows them, and a purge that leaves nothing
# naming a removed program.
#
# usage: clean-system.sh BUILD_DIR      (as root; exit 77: skipped, not root)
set -euo pipefail

build=$(cd "$1" && pwd)
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=scripts/pgcluster.sh
source "$src/scripts/pgcluster.sh"

if ((EUID != 0)); then
  echo "SKIP: a clean system needs root (debootstrap, chroot)"
  exit 77
fi
unset PGHOST PGHOSTADDR PGPORT PGUSER PGDATABASE PGPASSWORD PGPASSFILE PGSERVICE PGSSLMODE \
  PGSSLROOTCERT PGOPTIONS

fail() {
  echo "FAIL: $*" >&2
  report >&2
  # What the display showed, for whoever looks into the failure.
  if [[ -n ${DISPLAY-} ]] && command -v import >/dev/null; then
    import -window root "$state/failure.png" 2>/dev/null && echo "screen: $state/failure.png" >&2
  fi
  exit 1
}
# What the clean system's programs said and did, for whoever looks into a failure: the end of
# the log of the last quivdesk (the updater it starts writes there too), every program of the
# clean system seen running and those that still run, and the display server's log of its
# clients (who connected, with their process numbers).
report() {
  [[ -n ${work-} ]] || return 0
  if [[ -s $work/desk.log ]]; then
    echo "-- the end of desk.log:"
    tail -n 40 "$work/desk.log"
  elif [[ -e $work/desk.log ]]; then
    echo "-- desk.log is empty"
  fi
  if [[ -s $work/programs.log ]]; then
    echo "-- programs of the clean system seen running:"
    tail -n 20 "$work/programs.log"
  fi
  local p real procs=()
  real=$(realpath "$root")
  for p in /proc/[0-9]*; do
    [[ $(readlink "$p/root" 2>/dev/null) == "$real" ]] && procs+=("${p#/proc/}")
  done
  if ((${#procs[@]})); then
    echo "-- running in the clean system:"
    ps -o pid,ppid,sid,user,stat,etime,wchan:24,args -p "$(IFS=,; echo "${procs[*]}")" || true
  else
    echo "-- nothing runs in the clean system"
  fi
  if [[ -s $work/xvfb.log ]]; then
    # The clean system's programs among the clients, those seen and those that wrote to
    # desk.log: when each connected and left.
    local pids
    pids=$({
      cut -d' ' -f2 "$work/programs.log"
      grep -o '^[a-z]*\[[0-9]*\]' "$work/desk.log" | tr -dc '0-9\n'
    } 2>/dev/null | tr '\n' ' ' || true)
    echo "-- the display server's log of the programs seen, then its last lines:"
    awk -v seen=" $pids " '
      / connected from / {
        pid = $0; sub(/.*pid=/, "", pid); sub(/[^0-9].*/, "", pid)
        mine[$9] = index(seen, " " pid " ") > 0
      }
      mine[$9] { print }
      / disconnected/ { mine[$9] = 0 }' "$work/xvfb.log"
    echo "..."
    tail -n 8 "$work/xvfb.log"
  fi
}
step() { echo "== $*"; }
expect() { grep -qF -- "$1" <<<"$out" || fail "$2: no \"$1\" in:"$'\n'"$out"; }
refuse() { ! grep -qF -- "$1" <<<"$out" || fail "$2: \"$1\" in:"$'\n'"$out"; }

# Kept between runs in the build folder: the base system and apt's downloads.
state=$build/tests/site/clean-system
mkdir -p "$state/archives"
rm -f "$state/failure.png"
root=$(mktemp -d "$state/root.XXXXXX")
work=$(mktemp -d -t quiv-clean.XXXXXX)
chmod 755 "$root" "$work"
xvfb_pid=
watch_pid=
cleanup() {
  if [[ -n $watch_pid ]]; then kill "$watch_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [[ -f $work/data/postmaster.pid ]]; then
    pg_as_owner "$PG_BIN/pg_ctl" stop -w -m immediate -D "$work/data" >/dev/null 2>&1 || true
  fi
  if mountpoint -q "$root/proc"; then umount "$root/proc" || umount -l "$root/proc" || true; fi
  # Never remove a tree that still has something mounted in it.
  if [[ -z $(findmnt -rn -o TARGET | awk -v r="$root/" 'index($0, r) == 1') ]]; then
    rm -rf "$root"
  else
    echo "left $root: still mounted" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

step "the packages of this build, and the site's next version of them"
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
mkdir -p "$work/debs" "$work/next"
mv "$work"/cpack/*.deb "$work/debs/"
version=$(dpkg-deb -f "$work"/debs/quiv-desk_*.deb Version)
IFS=. read -r major minor patch <<<"$version"
next=$major.$minor.$((patch + 1))
# The revision texts the database stamp holds: ahead, behind and the program's own.
revision=$(printf '%d.%02d.%04d' "$major" "$minor" "$patch")
ahead=$(printf '%d.%02d.%04d' "$major" "$minor" $((patch + 1)))
if ((patch > 0)); then
  behind=$(printf '%d.%02d.%04d' "$major" "$minor" $((patch - 1)))
elif ((minor > 0)); then
  behind=$(printf '%d.%02d.%04d' "$major" $((minor - 1)) 9999)
else
  behind=$(printf '%d.%02d.%04d' $((major - 1)) 99 9999)
fi
# The next version's packages: the same contents under the next version number, depending on
# one another's next version as the real ones would.
for deb in "$work"/debs/*.deb; do
  unpacked=$work/unpacked/$(basename "$deb" .deb)
  mkdir -p "$work/unpacked"
  dpkg-deb -R "$deb" "$unpacked"
  sed -i -e "s/^Version: .*/Version: $next/" -e "s/(= $version)/(= $next)/g" \
    "$unpacked/DEBIAN/control"
  name=$(dpkg-deb -f "$deb" Package)
  arch=$(dpkg-deb -f "$deb" Architecture)
  dpkg-deb --root-owner-group -b "$unpacked" "$work/next/${name}_${next}_${arch}.deb" >/dev/null
done

step "a clean Debian system"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
# The Debian archive this machine's apt uses, for the system's suite and its updates.
# shellcheck disable=SC2016 # apt's own placeholders
mapfile -t suites < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' \
  'Created-By: Packages' 2>/dev/null | awk -v c="$codename" \
  '$2 == c || $2 == c "-updates" || $2 == c "-security"' | sort -u)
mirror=$(awk -v c="$codename" '$2 == c { print $1; exit }' <<<"$(printf '%s\n' "${suites[@]}")")
[[ -n $mirror ]] || fail "this machine's apt names no Debian archive for $codename"
base=$state/base-$codename.tar
if [[ ! -f $base ]]; then
  debootstrap --variant=minbase "$codename" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log" >&2; fail "debootstrap"; }
  tar -C "$root" -cf "$base.part" . && mv "$base.part" "$base"
else
  tar -C "$root" -xf "$base"
fi
chmod 755 "$root"
for suite in "${suites[@]}"; do echo "deb ${suite% *} ${suite#* } main"; done \
  >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc"

# Qt's messages name the program and its process number: quivdesk and the updater it starts
# write to one log.
qt_messages='%{appname}[%{pid}]: %{message}'
# as USER COMMAND...: the command line (in $cmd) of a command in the clean system, as one of
# its accounts, with a plain environment (DISPLAY only when the caller has one). Run it with
# "${cmd[@]}", in the background too, so that $! is the program's own process.
as() {
  local user=$1 uid home
  shift
  uid=$(chroot "$root" id -u "$user")
  home=$(chroot "$root" getent passwd "$user" | cut -d: -f6)
  cmd=(chroot --userspec="$uid:$uid" "$root" env -i HOME="$home" USER="$user" LOGNAME="$user"
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="/run/user/$uid"
    QT_MESSAGE_PATTERN="$qt_messages" DEBIAN_FRONTEND=noninteractive
    ${DISPLAY:+DISPLAY=$DISPLAY} "$@")
}
as_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }

step "the four packages from the Debian archive"
mkdir -p "$root/tmp/debs"
cp "$work"/debs/*.deb "$root/tmp/debs/"
cp "$state"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
as_root apt-get update -q >"$work/apt.log" 2>&1 || { tail -n 20 "$work/apt.log" >&2; fail "apt-get update"; }
as_root sh -c 'apt-get install -y -q --no-install-recommends /tmp/debs/*.deb' >>"$work/apt.log" 2>&1 ||
  { tail -n 30 "$work/apt.log" >&2; fail "apt-get install"; }
cp -u "$root"/var/cache/apt/archives/*.deb "$state/archives/" 2>/dev/null || true
out=$(as_root dpkg-query -W -f='${Package} ${Version} ${db:Status-Abbrev}\n' 'quiv-*')
for p in quiv-common quiv-desk quiv-console quiv-engine; do expect "$p $version ii" "installed"; done
[[ -d $root/usr/local/share/quiv/programs && -d $root/usr/local/share/quiv/reports ]] ||
  fail "quiv-common made no site folders in /usr/local/share/quiv"
out=$(as_root apt-cache show quiv-desk)
description=$(sed -n '/^Description/,/^[^ D]/p' <<<"$out" | sed '$d')
grep -q '^Description: food bank warehouse system - staff client$' <<<"$description" ||
  fail "apt shows quiv-desk's synopsis as: $description"
if grep -q '^ ;' <<<"$description"; then fail "apt shows list separators: $description"; fi

step "the accounts: an administrator and two clerks"
uid=1500
for user in admin clerk clerk2; do
  as_root useradd -m -u "$uid" -s /bin/sh "$user"
  install -d -m 700 -o "$uid" -g "$uid" "$root/run/user/$uid"
  uid=$((uid + 1))
done
install -d -m 700 "$root/run/user/0"

step "the site's database server (outside, on the loopback address)"
PG_BIN=$(pg_bindir)
dbpass=clean-$RANDOM-$RANDOM
pg_init_password "$work/data" "$work/secrets" "$dbpass"
echo "host all all 127.0.0.1/32 scram-sha-256" >"$work/data/pg_hba.conf"
pg_start_loopback "$work/data" || fail "the cluster did not start"
port=$PG_LOOPBACK_PORT
db() {
  PGPASSWORD=$dbpass "$PG_BIN/psql" -X -q -A -t -v ON_ERROR_STOP=1 \
    "host=127.0.0.1 port=$port user=$(pg_owner) dbname=${2:-postgres}" -c "$1"
}
db "CREATE ROLE quiv LOGIN PASSWORD '$dbpass'"
db "CREATE DATABASE quiv OWNER quiv"
db "CREATE EXTENSION citext" quiv
db "CREATE ROLE quiv_query NOLOGIN; GRANT quiv_query TO quiv"
mkdir -p "$root/etc/quiv"
echo "host=127.0.0.1;port=$port;User ID=quiv;dbname=quiv;Initial Catalog=quivsystem;sslmode=disable" \
  >"$root/etc/quiv/quivconsole.ini"
for home in "$root"/home/admin "$root"/home/clerk "$root"/home/clerk2 "$root"/root; do
  echo "127.0.0.1:$port:quiv:quiv:$dbpass" >"$home/.pgpass"
  chown "$(stat -c %u "$home")" "$home/.pgpass"
  chmod 600 "$home/.pgpass"
done
stamp() { db "UPDATE quivsystem.tblSystem1 SET CurrentVersion = '$1'" quiv; }

step "the first run, by the administrator's account"
as admin quivconsole --first-run
out=$("${cmd[@]}" 2>&1) || fail "first run: $out"
expect "Created the system schema quivsystem" "first run"
out=$(db "SELECT ReportsPath || ' ' || CustomReportsPath || ' ' || EXEPath FROM quivsystem.tblSystem1" quiv)
[[ $out == "/usr/share/quiv/reports/ /usr/local/share/quiv/reports/ /usr/local/share/quiv/programs/" ]] ||
  fail "the site's folders: $out"

step "a display for the clerks"
# The display stays as a desktop's does while programs come and go. An X server left to itself
# resets when its last client leaves and drops the connections still being set up then: a
# program starting while quivdesk or a look for windows ends would die with "could not connect
# to display". A desktop's own programs keep the server from that; here -noreset does.
display=
for _ in $(seq 20); do
  n=$((100 + RANDOM % 800))
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset -audit 2 >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X$n ]] && break
    sleep 0.1
  done
  if kill -0 "$xvfb_pid" 2>/dev/null && [[ -e /tmp/.X11-unix/X$n ]]; then
    display=:$n
    break
  fi
  xvfb_pid=
done
[[ -n $display ]] || fail "no display"
export DISPLAY=$display # the clean system reaches the server by its abstract socket

# Every program of the clean system seen running, by a look five times a second: whether the
# updater ran shows even when it ended before a failure (one that lived less than a look apart
# shows by the process number of its messages in desk.log).
real_root=$(realpath "$root")
seen=" "
while sleep 0.2; do
  for p in $(pgrep -f '^(/usr/bin/)?quiv' || true); do
    [[ $seen != *" $p "* && $(readlink "/proc/$p/root" 2>/dev/null) == "$real_root" ]] || continue
    seen+="$p "
    echo "$(date +%T.%N | cut -c1-12) $p $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)"
  done
done >"$work/programs.log" &
watch_pid=$!

# window NAME [SECONDS]: the id of the visible window of that name, once it shows.
window() {
  local w
  for _ in $(seq $((${2:-60} * 5))); do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    if [[ -n $w ]]; then
      echo "$w"
      return 0
    fi
    sleep 0.2
  done
  return 1
}
# box NAME [SECONDS]: the text of the message box of that title, read as a user would copy it
# (the mouse selects the text), then the box is closed with Enter.
box() {
  local w X Y WIDTH HEIGHT
  w=$(window "$1" "${2:-60}") || fail "no window \"$1\" showed; windows: $(windows)"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$w")"
  printf x | timeout 1 xclip -selection primary -quiet -loops 1 >/dev/null 2>&1 || true
  xdotool mousemove $((X + WIDTH - 20)) $((Y + HEIGHT - 50)) mousedown 1 \
    mousemove $((X + WIDTH / 2)) $((Y + 20)) mousemove $((X + 1)) $((Y + 1)) mouseup 1
  sleep 0.3
  out=$(timeout 5 xclip -o -selection primary 2>/dev/null || true)
  xdotool windowfocus --sync "$w" key Return
  echo "  $1: $out" | tr '\n' ' '
  echo
}
windows() {
  local w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    printf '"%s" ' "$(xdotool getwindowname "$w")"
  done
}
# gone PID: the program ended by itself within a while.
gone() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.2
  done
  return 1
}
unchanged() {
  local changed
  changed=$(as_root dpkg --verify quiv-common quiv-desk quiv-console quiv-engine 2>&1 || true)
  [[ -z $changed ]] || fail "$1: files of the packages changed:"$'\n'"$changed"
  [[ ! -e $root/usr/bin/quivdesk.new ]] || fail "$1: a copy lies beside /usr/bin/quivdesk"
}

step "a database one version ahead ($ahead): the clerk is told what to install"
stamp "$ahead"
as clerk quivdesk
"${cmd[@]}" >"$work/desk.log" 2>&1 &
desk=$!
box quivdesk
expect "There is a new version of the Dazi Dive Rirurada available ($ahead). It is installed from the site's packages only where an administrator consents" "ahead"
box quivupdater
expect "This workstation has quiv-desk $version; the site's database is at version $ahead." "updater"
expect "The shared program folder /usr/local/share/quiv/programs does not hold quiv-common_${next}_all.deb" "updater"
# Every package of the family this workstation has, together: they depend on one another.
all="./quiv-common_${next}_all.deb ./quiv-console_${next}_amd64.deb ./quiv-desk_${next}_amd64.deb"
all+=" ./quiv-engine_${next}_amd64.deb"
expect "install quiv-common, quiv-console, quiv-desk, quiv-engine of version $next" "updater"
expect "sudo apt-get install $all" "updater"
gone "$desk" || fail "quivdesk did not end after handing over"
unchanged "ahead"
# The updater from a terminal without a display says the same there instead of ending.
DISPLAY='' as clerk quivupdater /usr/local/share/quiv/programs/quivdesk "$ahead"
out=$("${cmd[@]}" 2>&1) && fail "the updater claims success: $out"
expect "quivupdater: This workstation has quiv-desk $version" "updater without a display"
expect "sudo apt-get install $all" "updater without a display"

step "a database one version behind ($behind): quivconsole must upgrade it first"
stamp "$behind"
as clerk quivdesk
"${cmd[@]}" >"$work/desk.log" 2>&1 &
desk=$!
box quivdesk
expect "is newer than the site's database (version $behind)" "behind"
expect "an administrator starts quivconsole of version $revision, which upgrades it" "behind"
gone "$desk" || fail "quivdesk did not end"
if window quivupdater 3 >/dev/null; then fail "the updater started for an older database"; fi
unchanged "behind"

step "the same version: a second account reaches the sign-in with no folder question"
stamp "$revision"
for user in clerk2 clerk; do
  as "$user" quivdesk
  "${cmd[@]}" >"$work/desk.log" 2>&1 &
  desk=$!
  window "Orvindale Login" >/dev/null || fail "$user: no sign-in window; windows: $(windows)"
  sleep 2
  if w=$(window quivdesk 1); then
    box quivdesk
    fail "$user was asked: $out"
  fi
  kill "$desk" 2>/dev/null || fail "$user: quivdesk ended by itself at the sign-in window: $(tail -n 5 "$work/desk.log")"
  wait "$desk" 2>/dev/null || true
done
unchanged "sign-in"

step "the site's next packages in the shared program folder: the updater installs them"
cp "$work"/next/*.deb "$root/usr/local/share/quiv/programs/"
stamp "$ahead"
DISPLAY=$display chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 XDG_RUNTIME_DIR=/run/user/0 QT_MESSAGE_PATTERN="$qt_messages" \
  DEBIAN_FRONTEND=noninteractive DISPLAY="$display" quivdesk >"$work/desk.log" 2>&1 &
desk=$!
box quivdesk
expect "It is installed from the site's packages only where an administrator consents" "next"
box quivupdater 600
expect "has been updated to version $next. Please restart" "next"
out=$(as_root dpkg-query -W -f='${Package} ${Version}\n' 'quiv-*')
for p in quiv-common quiv-desk quiv-console quiv-engine; do expect "$p $next" "after the update"; done
unchanged "after the update"

step "the engine: the package's files serve, and --register leaves none of the user's"
home=$root/home/clerk
mkdir -p "$home/.local/share/dbus-1/services" "$home/.config/systemd/user"
printf '[D-BUS Service]\nName=org.quiv.Engine\nExec=/usr/bin/quivengine\n' \
  >"$home/.local/share/dbus-1/services/org.quiv.Engine.service"
printf '[Service]\nExecStart=/usr/bin/quivengine\n' >"$home/.config/systemd/user/quivengine.service"
chown -R 1501:1501 "$home/.local" "$home/.config"
as clerk quivengine --register
out=$("${cmd[@]}" 2>&1) || fail "--register: $out"
expect "names this program" "--register"
expect "removed /home/clerk/.local/share/dbus-1/services/org.quiv.Engine.service" "--register"
as clerk2 quivengine --register
out=$("${cmd[@]}" 2>&1) || fail "--register: $out"
refuse "wrote" "--register of a second account"

step "purged: nothing names a removed program"
rm -f "$root"/usr/local/share/quiv/programs/*.deb
as_root apt-get purge -y -q quiv-common quiv-desk quiv-console quiv-engine >>"$work/apt.log" 2>&1 ||
  { tail -n 20 "$work/apt.log" >&2; fail "apt-get purge"; }
out=$(as_root dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' 'quiv-*' 2>&1 || true)
refuse " ii" "purge"
refuse " rc" "purge"
[[ ! -e $root/usr/local/share/quiv ]] || fail "the empty site folders stayed"
left=$(grep -rl --exclude-dir=proc '/usr/bin/quiv' "$root/home" "$root/etc" "$root/usr" 2>/dev/null || true)
[[ -z $left ]] || fail "files name a removed program:"$'\n'"$left"

echo "clean-system test passed"
