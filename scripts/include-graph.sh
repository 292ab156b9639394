#!/usr/bin/env bash
# Checks the include graph between source folders, read from the #include lines: no folder
# includes a header of a folder in a higher layer, and no folders include each other, directly
# or round about.
#
# usage: scripts/include-graph.sh [--edges] [FOLDER...]
#   FOLDER   the folders whose sources are checked (default: all of the tree's source folders)
#   --edges  print the folder graph ("from -> to", with the count of include lines) as well
# Exits 1 when it finds an upward include or a cycle, and says where.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

# The layers, lowest first, one a line; folders on one line are peers. A folder takes the layer
# of the longest entry that is, or contains, it; a folder under no entry is not ranked (only
# the cycle check sees it). A new folder of console/ falls under "console", the top: give it its
# own place here.
layers='
platform
dataserver
reports
database
grid
client
desk/updater
desk/shell
desk/common
desk/lists
desk
console/core
console/upgrade console/maintenance console/setup console/settings
console/startup console/users
console/shell
console
engine
'

show_edges=0
if [[ ${1-} == --edges ]]; then
  show_edges=1
  shift
fi
roots=("$@")
((${#roots[@]})) || roots=(platform dataserver reports database grid client desk console engine)
existing=()
for root in "${roots[@]}"; do
  root=${root%/}
  if [[ -d $root ]]; then
    existing+=("$root")
  elif [[ $# -gt 0 ]]; then
    echo "include-graph: no folder $root" >&2
    exit 2
  fi
done

# One line per include of another folder's header: "from to file header". Headers that are not
# in the tree (a file's own folder, the system's) are left out.
edges=$(
  find "${existing[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1 \2/' |
    awk 'NR == FNR { known[$0] = 1; next }
         function folder(path) { sub(/\/[^\/]*$/, "", path); return path }
         ($2 in known) && folder($1) != folder($2) { print folder($1), folder($2), $1, $2 }' \
      <(git ls-files -co --exclude-standard -- '*.h' 2>/dev/null || find . -name '*.h' | sed 's|^\./||') -
)

status=0

# Upward includes.
upward=$(
  awk -v layers="$layers" '
    BEGIN {
      n = split(layers, lines, "\n")
      rank = 0
      for (i = 1; i <= n; ++i) {
        if (lines[i] ~ /^[[:space:]]*$/) continue
        ++rank
        m = split(lines[i], names, " ")
        for (j = 1; j <= m; ++j) level[names[j]] = rank
      }
    }
    function layer(folder,   f) {
      for (f = folder; f != ""; ) {
        if (f in level) return level[f]
        if (f !~ /\//) break
        sub(/\/[^\/]*$/, "", f)
      }
      return 0
    }
    { a = layer($1); b = layer($2); if (a && b && b > a) print $3 " includes " $4 }
  ' <<<"$edges"
)
if [[ -n $upward ]]; then
  echo "include-graph: includes from a lower layer up to a higher one:"
  sed 's/^/  /' <<<"$upward"
  status=1
fi

# Cycles between folders: tsort names the folders of each loop it finds.
if [[ -n $edges ]]; then
  if ! loops=$(awk '{ print $1, $2 }' <<<"$edges" | sort -u | tsort 2>&1 >/dev/null); then
    echo "include-graph: folders that include each other:"
    grep -v 'input contains a loop' <<<"$loops" | sed -E 's/^tsort: /  /' | sort -u
    status=1
  fi
fi

if ((show_edges)) && [[ -n $edges ]]; then
  awk '{ print $1 " -> " $2 }' <<<"$edges" | sort | uniq -c | awk '{ print $2, $3, $4, "(" $1 ")" }'
fi
exit "$status"
