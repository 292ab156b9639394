#!/usr/bin/env bash
# The Debian packages of this build, as ./quiv package makes them: their names, what they hold and
# depend on, lintian's verdict, and the programs started from a throwaway root they are
# unpacked into.
# usage: packages.sh BUILD_DIR PACKAGE...   (the packages this build makes)
set -euo pipefail

build=$(cd "$1" && pwd)
shift
packages=("$@")
tmp=$(mktemp -d -t quiv-packages.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  fail "cpack"
fi

declare -A deb=()
for file in "$tmp"/out/*.deb; do
  deb[$(dpkg-deb -f "$file" Package)]=$file
done
for p in "${packages[@]}"; do
  [[ -n ${deb[$p]-} ]] || fail "no package $p (made: ${!deb[*]})"
done

# contains PACKAGE PATH...: the package holds each path.
contains() {
  local p=$1 list
  shift
  list=$(dpkg-deb --contents "${deb[$p]}" | awk '{print $6}')
  for path in "$@"; do
    grep -qxF -- ".$path" <<<"$list" || fail "$p holds no $path"
  done
}
contains quiv-desk /usr/bin/quivdesk /usr/bin/quivupdater \
  /usr/share/applications/quivdesk.desktop /usr/share/icons/hicolor/scalable/apps/quivdesk.svg \
  /usr/share/doc/quiv-desk/copyright
contains quiv-console /usr/bin/quivconsole /usr/share/applications/quivconsole.desktop \
  /usr/share/icons/hicolor/scalable/apps/quivconsole.svg
contains quiv-common /usr/share/quiv/reports/rptOrderHardCopy.rpt \
  /usr/share/quiv/help/quivconsole.html /usr/share/quiv/querytool/tblTable.csv \
  /usr/share/quiv/querytool/tblTableField.csv /usr/share/quiv/FADonorIDs.txt
if [[ -n ${deb[quiv-engine]-} ]]; then
  contains quiv-engine /usr/bin/quivengine /usr/share/dbus-1/services/org.quiv.Engine.service \
    /usr/lib/systemd/user/quivengine.service /usr/share/doc/quiv-engine/copyright
fi

# Run-time libraries come from shlibdeps; the shared files from quiv-common of the same version.
for p in quiv-desk quiv-console; do
  depends=$(dpkg-deb -f "${deb[$p]}" Depends)
  for needed in libqt6widgets6 libpq5 qt6-qpa-plugins "quiv-common (= "; do
    [[ $depends == *"$needed"* ]] || fail "$p does not depend on $needed: $depends"
  done
done

# Descriptions as Debian writes them: a synopsis, then lines of the long description, each
# after one blank, none with a list separator that CMake left in.
for p in "${packages[@]}"; do
  description=$(dpkg-deb -f "${deb[$p]}" Description)
  synopsis=$(head -n 1 <<<"$description")
  [[ $synopsis == "food bank warehouse system - "* ]] || fail "$p synopsis: $synopsis"
  long=$(tail -n +2 <<<"$description")
  [[ -n $long ]] || fail "$p has no long description"
  if grep -qv '^ [^ ;]' <<<"$long"; then fail "$p description:"$'\n'"$description"; fi
done
if [[ -n ${deb[quiv-engine]-} ]]; then
  depends=$(dpkg-deb -f "${deb[quiv-engine]}" Depends)
  [[ $depends == *"default-dbus-session-bus | dbus-session-bus"* ]] ||
    fail "quiv-engine does not depend on a session bus: $depends"
fi
# The site's folders beside the packages' files come and go with quiv-common's scripts.
# The listing is read whole first: grep -q stops at its match, and under pipefail the tar it
# leaves writing into a closed pipe would fail the check now and then.
control=$(dpkg-deb --ctrl-tarfile "${deb[quiv-common]}" | tar -t)
grep -qx './postinst' <<<"$control" || fail "quiv-common has no postinst"
recommends=$(dpkg-deb -f "${deb[quiv-desk]}" Recommends)
[[ $recommends == *pkexec* ]] || fail "quiv-desk does not recommend pkexec: $recommends"

if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "${deb[@]}" >"$tmp/lintian.log" 2>&1 || {
    cat "$tmp/lintian.log" >&2
    fail "lintian found errors"
  }
fi

for p in "${packages[@]}"; do
  dpkg-deb -x "${deb[$p]}" "$tmp/root"
done
if [[ -n ${deb[quiv-engine]-} ]]; then
  # The bus and the service manager start the installed program.
  grep -qx 'Exec=/usr/bin/quivengine' "$tmp/root/usr/share/dbus-1/services/org.quiv.Engine.service" ||
    fail "the D-Bus activation file names another program"
  grep -qx 'ExecStart=/usr/bin/quivengine' "$tmp/root/usr/lib/systemd/user/quivengine.service" ||
    fail "the user unit names another program"
fi
# The packaged help tells an installed site the installed commands.
grep -qF 'quivconsole --first-run' "$tmp/root/usr/share/quiv/help/quivconsole.html" ||
  fail "the packaged help does not name quivconsole --first-run"
version=$("$tmp/root/usr/bin/quivconsole" --version) || fail "quivconsole --version"
[[ $version =~ ^quivconsole\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "quivconsole --version: $version"
version=$("$tmp/root/usr/bin/quivdesk" --version) || fail "quivdesk --version"
[[ $version =~ ^quivdesk\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "quivdesk --version: $version"

echo "packages: ${!deb[*]}"
