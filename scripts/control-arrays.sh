#!/usr/bin/env bash
# Keeps the forms' control arrays named and their logic headless, under desk/ and console/:
#   indexes  a control-array element by a bare number (txtFields[3], Label1[2]) where the form's
#            XFields.h enum names it (txtFields[kProductName], Label1[kLabelTotal]); a control
#            array is any array of widgets a header declares (std::array<QLabel *, 6> Label1,
#            QPushButton *cmdChoice[2]), and the logic's arrays of the same name, and the *Fields
#            arrays, and the logic's arrays of a control array's states, named by its kind and the
#            state (cmdVisible, txtEnabled, labelCaptions);
#   widgets  a widget header (Qt Widgets', or a form's frm*.h) included by a logic or query file
#            (*Logic*, *Queries*).
# What the tree had when the check came is listed in scripts/control-arrays.counts, per file; a
# count may only go down. Exits 1 when a file has more than its line allows (a file with no line
# allows none), and says where and how to mend it.
#
# usage: scripts/control-arrays.sh [--qt-widgets DIR] [--lower] [--list]
#   --qt-widgets DIR  the folder of Qt Widgets' headers (default: asked of qtpaths6)
#   --lower           write the counts that went down into the list (never one that went up)
#   --list            print every file's counts now
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

counts_file=scripts/control-arrays.counts
folders=(desk console)
widgets_dir=
lower=0
list=0
while (($#)); do
  case $1 in
    --qt-widgets) widgets_dir=${2-}; shift 2 ;;
    --lower) lower=1; shift ;;
    --list) list=1; shift ;;
    *) echo "usage: scripts/control-arrays.sh [--qt-widgets DIR] [--lower] [--list]" >&2; exit 2 ;;
  esac
done
if [[ -z $widgets_dir ]]; then
  headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)
  widgets_dir=${headers:+$headers/QtWidgets}
fi
if [[ -z $widgets_dir || ! -d $widgets_dir ]]; then
  echo "control-arrays: no folder of Qt Widgets headers (${widgets_dir:-none found}); name it with --qt-widgets" >&2
  exit 2
fi
# The class headers (<QLineEdit>), not the lower-case .h files behind them.
widget_headers=$(find "$widgets_dir" -maxdepth 1 -type f -name 'Q*' ! -name '*.h' -printf '%f\n' | sort)
if [[ -z $widget_headers ]]; then
  echo "control-arrays: no Qt Widgets headers in $widgets_dir" >&2
  exit 2
fi

sources() { find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z; }

# The names of the control arrays, as one alternation for grep -E: the arrays of widgets (of
# pointers, not of texts) the headers declare, and the arrays of a control kind's states.
array_names=$(
  {
    find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
      { xargs -0 -r grep -hoE 'std::array<[^;<>]*\*[[:space:]]*,[^;<>]*>[[:space:]]*[A-Za-z_][A-Za-z0-9_]*|[A-Za-z_][A-Za-z0-9_:]*[[:space:]]*\*[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\[[A-Za-z0-9_:]+\][[:space:]]*(\{\}|;)' || true; } |
      { grep -v 'char[[:space:]]*\*' || true; } |
      sed -E 's/[[:space:]]*\[.*//; s/.*[>*[:space:]]//'
    # Lists of widgets (QList<QLabel *> m_palletLabels), of a Qt Widgets class.
    find "${folders[@]}" -type f -name '*.h' -print0 | sort -z |
      { xargs -0 -r grep -hoE '(QList|QVector)<[[:space:]]*Q[A-Za-z]*[[:space:]]*\*[[:space:]]*>[[:space:]]*[A-Za-z_][A-Za-z0-9_]*' || true; } |
      sed -E 's/^(QList|QVector)<[[:space:]]*//; s/[[:space:]]*\*[[:space:]]*>[[:space:]]*/ /' |
      awk -v headers="$widget_headers" '
        BEGIN { n = split(headers, h, "\n"); for (i = 1; i <= n; ++i) widget[h[i]] = 1 }
        ($1 in widget) { print $2 }'
    find "${folders[@]}" -type f -name '*.h' -print0 | sort -z |
      { xargs -0 -r grep -hoE 'std::array<.*>[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[;{=]' || true; } |
      sed -E 's/[[:space:]]*[;{=]$//; s/.*[>[:space:]]//' |
      { grep -xE '(cmd|txt|chk|cmb|dtp|msk|opt|lbl|label|Option[0-9]*)(Visible|Enabled|Hidden|Caption|Captions|Text|Texts|Tag|Tags)' || true; }
  } | sort -u | paste -sd'|'
)
index_pattern="\\b(${array_names:+$array_names|}[A-Za-z_][A-Za-z0-9_]*Fields[0-9]*)[[:space:]]*\\[[[:space:]]*[0-9]+[[:space:]]*\\]"

# "kind count file" for every file with a count above 0.
current=$(
  {
    sources | { xargs -0 -r grep -HoE "$index_pattern" || true; } |
      awk -F: '{ n[$1]++ } END { for (f in n) print "indexes", n[f], f }'
    # The command strips by number: a list window's buttons (setAction(2, ...)), an entry form's
    # bar ({2, "&New ..."} in commandBar) and the commands its cmdAction_Click tells apart
    # (case 2:, index == 2).
    sources | { xargs -0 -r awk '
      FNR == 1 { bar = 0; click = 0 }
      { line = $0; sub(/\/\/.*/, "", line) }
      line ~ /commandBar\(/ { bar = 1 }
      line ~ /cmdAction_Click\(int[^;]*$/ { click = 1 }
      {
        n = gsub(/setAction\([[:space:]]*[0-9]+[[:space:]]*,/, "", line)
        if (bar) n += gsub(/\{[[:space:]]*[0-9]+[[:space:]]*,/, "", line)
        # (index < 0 guards the range, no command)
        if (click) gsub(/index[[:space:]]*(<|>=)[[:space:]]*0[^0-9]/, "", line)
        if (click) n += gsub(/case[[:space:]]+[0-9]+[[:space:]]*:|index[[:space:]]*[=!<>]=?[[:space:]]*[0-9]+/, "", line)
        if (n) count[FILENAME] += n
      }
      bar && $0 ~ /\)\)|\}\);/ { bar = 0 }
      click && $0 ~ /^\}/ { click = 0 }
      END { for (f in count) print "commands", count[f], f }' || true; }
    sources | { grep -zE '/[^/]*(Logic|Queries)[^/]*$' || true; } |
      { xargs -0 -r grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' || true; } |
      awk -v headers="$widget_headers" '
        BEGIN { n = split(headers, h, "\n"); for (i = 1; i <= n; ++i) widget[h[i]] = 1 }
        {
          file = $0; sub(/:.*/, "", file)
          if (!match($0, /include[[:space:]]*[<"][^>"]*[>"]/)) next
          header = substr($0, RSTART, RLENGTH); sub(/^include[[:space:]]*[<"]/, "", header)
          sub(/[>"]$/, "", header)
          base = header; sub(/.*\//, "", base)
          if (header ~ /^QtWidgets(\/|$)/ || (header in widget) || base ~ /^frm[A-Za-z0-9_]*\.h$/)
            count[file]++
        }
        END { for (f in count) print "widgets", count[f], f }'
  } | sort -k3,3 -k1,1
)

if ((list)); then
  [[ -n $current ]] && echo "$current"
  exit 0
fi

allowed=$(grep -vE '^[[:space:]]*(#|$)' "$counts_file" 2>/dev/null || true)

if ((lower)); then
  lowered=$(
    awk 'NR == FNR { if (NF == 3) now[$1 " " $3] = $2; next }
         NF == 3 { key = $1 " " $3; n = (key in now) ? now[key] : 0
                   if (n > $2) n = $2
                   if (n > 0) print $1, n, $3 }' <(echo "$current") <(echo "$allowed")
  )
  { grep -E '^#' "$counts_file"; [[ -n $lowered ]] && echo "$lowered"; } >"$counts_file.new"
  mv "$counts_file.new" "$counts_file"
  allowed=$lowered
fi

report=$(
  awk 'NR == FNR { if (NF == 3) allowed[$1 " " $3] = $2; next }
       NF == 3 {
         key = $1 " " $3; a = (key in allowed) ? allowed[key] : 0
         total[$1] += $2; totalAllowed[$1] += a
         if ($2 > a) { print "over", $1, $2, a, $3 }
         else if ($2 < a) { print "below", $1, $2, a, $3 }
         seen[key] = 1
       }
       END {
         for (key in allowed) if (!(key in seen)) {
           split(key, k, " "); totalAllowed[k[1]] += allowed[key]
           print "below", k[1], 0, allowed[key], k[2]
         }
         for (kind in totalAllowed) if (!(kind in total)) total[kind] = 0
         for (kind in total) print "total", kind, total[kind], totalAllowed[kind] + 0
       }' <(echo "$allowed") <(echo "$current") | sort
)

describe() {
  case $1 in
    indexes) echo "bare control-array indexes" ;;
    widgets) echo "widget headers included" ;;
    commands) echo "bare command numbers" ;;
  esac
}

# The report's lines of one sort ("over", "below"), one a file, after a heading.
show() {
  local lines
  lines=$(grep "^$1 " <<<"$report" || true)
  [[ -n $lines ]] || return 1
  echo "control-arrays: $2"
  while read -r _ kind n a file; do
    echo "  $file: $n $(describe "$kind"), $a allowed"
  done <<<"$lines"
}

status=0
if show over "more than $counts_file allows:"; then
  cat <<'HOW'
To mend it:
  - index a control array by the enum of its form's XFields.h (txtFields[kProductName], not
    txtFields[3]; Label1[kLabelTotal], not Label1[3]), and include that header from the logic
    that indexes it;
  - name a command strip's buttons by their enum (setAction(client::ActionStrip::kQuery3, ...),
    {kPrintTag, ...} in commandBar, case kPrintTag: in cmdAction_Click), the entry form's in
    its XFields.h;
  - keep widget headers in the form (frmX); its logic and queries take values and Dialogs.
A count that went down stays down: scripts/control-arrays.sh --lower writes it into the list.
HOW
  status=1
fi
show below "lower than the list; scripts/control-arrays.sh --lower keeps it so:" || true
while read -r _ kind n a; do
  echo "control-arrays: $n $(describe "$kind") in all ($a allowed)"
done < <(grep '^total ' <<<"$report" || true)
exit "$status"
