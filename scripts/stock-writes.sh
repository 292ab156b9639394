#!/usr/bin/env bash
# Keeps the stock tables in the hands of the data server's stock members (dataserver/stock/),
# which alone take the stock locks, in the lock order DataServerStock.h writes down. In the
# program code (every folder but dataserver/, database/, tests/ and benchmarks/) it finds:
#   - a statement that inserts, updates or deletes rows of a stock table (tblLogDetDet,
#     tblLogAdjust, tblLogDet, tblProductXWH2, tblMPCase, tblFoodBoxInv, tblPallet);
#   - a FOR UPDATE whose statement (its line and those before it back to its SELECT, ten at
#     most) names a stock table;
#   - the stock locks taken by hand (stock::lockStock, lockStockOf, lockName, or the database's
#     Get_StockLockKey) rather than through a stock member (DataServerStock::LockStockOf and the
#     members below dataserver/stock/).
# The files that still do so when the check came are named in scripts/stock-writes.allowed, each
# with its reason; any other file with a hit fails the check. A file that no longer has one is
# reported, so that its line can go.
#
# usage: scripts/stock-writes.sh [--list]
#   --list   print every hit now
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

allowed_file=scripts/stock-writes.allowed
folders=(desk console client engine grid platform reports)

case ${1-} in
  '') list=0 ;;
  --list) list=1 ;;
  *) echo "usage: scripts/$(basename "$0") [--list]" >&2; exit 2 ;;
esac

names='LogDetDet|LogAdjust|LogDet|ProductXWH2|MPCase|FoodBoxInv|Pallet'
tables="tbl($names|${names,,})"
# The statement words as SQL is written, in capitals (or all in small letters), so that a caption
# such as "Update tblProductXWH2" is not taken for one.
write="((INSERT[[:space:]]+INTO|UPDATE|DELETE[[:space:]]+FROM)|(insert[[:space:]]+into|update|delete[[:space:]]+from))"
write="$write[[:space:]]+([A-Za-z_]+\\.)?$tables([^A-Za-z_0-9]|\$)"
locks='(stock::lock(Stock|StockOf|Name)|Get_StockLockKey)[^A-Za-z_]'

sources() {
  local f
  for f in "${folders[@]}"; do
    [[ -d $f ]] && find "$f" -type f \( -name '*.cpp' -o -name '*.h' \) -print
  done | sort
}

# "file:line:text" of every hit.
hits=$(
  sources | tr '\n' '\0' | xargs -0 -r awk -v write="$write" -v locks="$locks" -v tables="$tables" '
    BEGIN { tables = tolower(tables) }
    FNR == 1 { split("", back); split("", raw) }
    {
      low = tolower($0)
      back[FNR % 11] = low
      raw[FNR % 11] = $0
      found = ($0 ~ write) || ($0 ~ locks)
      # The statement of a FOR UPDATE: its line and those before it back to its SELECT.
      if (!found && low ~ /for[[:space:]]+update/)
        for (n = FNR; n > FNR - 11 && n > 0; n--) {
          if (back[n % 11] ~ tables) { found = 1; break }
          if (raw[n % 11] ~ /SELECT/) break
        }
      if (found) print FILENAME ":" FNR ":" $0
    }
  '
)

if ((list)); then
  [[ -n $hits ]] && echo "$hits"
  exit 0
fi

allowed=$(sed -E 's/[[:space:]]*#.*$//; /^[[:space:]]*$/d' "$allowed_file")
status=0
files=$( [[ -n $hits ]] && cut -d: -f1 <<<"$hits" | sort -u; true )
for file in $files; do
  if ! grep -qxF "$file" <<<"$allowed"; then
    if ((status == 0)); then
      echo "stock-writes: stock tables written or locked outside the data server's stock members:"
    fi
    grep "^$file:" <<<"$hits" | sed 's/^/  /'
    status=1
  fi
done
if ((status)); then
  echo "To mend it: add (or reuse) a member under dataserver/stock/ that takes the stock locks in
the lock order and does the write, and call it from the form's logic or queries."
fi
for file in $allowed; do
  if ! grep -qxF "$file" <<<"$files"; then
    echo "stock-writes: $file no longer writes stock tables; drop its line from $allowed_file"
  fi
done
echo "stock-writes: $(wc -l <<<"${files:-}" | awk -v e="${files:-}" '{ print (e == "") ? 0 : $1 }') files outside the stock members"
exit "$status"
