# The per-file ratchet of the tree's checks (window-pointers.sh, program-values.sh), sourced by
# them: given the lines a check found ("file:line:text"), each file's count may only go down from
# what its counts file ("count file" lines) allows; a file with no line allows none.
#
# usage (after setting hits): ratchet NAME COUNTS_FILE LIST WHAT HOW
#   LIST  1: print every file's count now and stop
#   WHAT  what is counted ("window pointers"), HOW  how to mend a file over its count
# 1 when the check is asked for its counts (--list), else 0; any other argument is refused.
ratchet_list() {
  case ${1-} in
    '') echo 0 ;;
    --list) [[ $# -eq 1 ]] && echo 1 && return ;&
    *) echo "usage: scripts/$(basename "$0") [--list]" >&2; exit 2 ;;
  esac
}

ratchet() {
  local name=$1 counts_file=$2 list=$3 what=$4 how=$5
  local current allowed over below total status=0
  current=$(
    [[ -n $hits ]] && awk -F: '{ n[$1]++ } END { for (f in n) print n[f], f }' <<<"$hits" | sort -k2,2
    true
  )
  if ((list)); then
    [[ -n $current ]] && echo "$current"
    return 0
  fi
  allowed=$(grep -vE '^[[:space:]]*(#|$)' "$counts_file" 2>/dev/null || true)
  over=$(
    awk 'NR == FNR { if (NF == 2) allowed[$2] = $1; next }
         NF == 2 { a = ($2 in allowed) ? allowed[$2] : 0; if ($1 > a) print $2, $1, a }' \
      <(echo "$allowed") <(echo "$current")
  )
  if [[ -n $over ]]; then
    echo "$name: more than $counts_file allows:"
    while read -r file n a; do
      echo "  $file: $n $what, $a allowed"
      grep "^$file:" <<<"$hits" | sed 's/^/    /'
    done <<<"$over"
    echo "$how"
    status=1
  fi
  below=$(
    awk 'NR == FNR { if (NF == 2) now[$2] = $1; next }
         NF == 2 { n = ($2 in now) ? now[$2] : 0; if (n < $1) print $2, n, $1 }' \
      <(echo "$current") <(echo "$allowed")
  )
  if [[ -n $below ]]; then
    echo "$name: lower than the list; lower its line in $counts_file:"
    while read -r file n a; do
      echo "  $file: $n $what, $a allowed"
    done <<<"$below"
  fi
  total=$(awk '{ t += $1 } END { print t + 0 }' <<<"$current")
  echo "$name: $total $what in all"
  return "$status"
}

# The lines ("file:line:text") matching the extended regular expression PATTERN in the C++ sources
# under the folders of the array `folders`, leaving out the files of the array `roots`.
#
# usage: hits=$(ratchet_hits PATTERN)
ratchet_hits() {
  local pattern=$1
  find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    { xargs -0 -r grep -HnE "$pattern" || true; } |
    { grep -vE "^($(IFS='|'; echo "${roots[*]}")):" || true; }
}
