#!/usr/bin/env bash
# No failure vanishes without a trace: in the programs and their libraries, no handler catches
# everything and does nothing (`catch (...) {}`, on one line or over several). A handler logs the
# failure with the program's logging (ui::journal, qWarning), reports it, or catches the one
# type it means to drop; one that drops every failure on purpose says why in a comment.
#
# usage: scripts/swallowed-errors.sh
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

folders=(client console database dataserver desk engine grid platform)
existing=()
for f in "${folders[@]}"; do [[ -d $f ]] && existing+=("$f"); done

hits=$(
  find "${existing[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 -r perl -0777 -ne '
      my $code = $_;
      while ($code =~ /catch\s*\(\s*\.\.\.\s*\)\s*\{\s*\}/g) {
        my $line = 1 + (substr($code, 0, $-[0]) =~ tr/\n//);
        print "$ARGV:$line: catch (...) {}\n";
      }'
)
if [[ -n $hits ]]; then
  echo "swallowed-errors: handlers that drop every failure without a trace:"
  sed 's/^/  /' <<<"$hits"
  echo "To mend it: log the failure (ui::journal(... + ui::describeFailure(std::current_exception()))"
  echo "in the programs, qWarning() in the data server and the engine), report it, or catch"
  echo "only the type that may be dropped there."
  exit 1
fi
echo "swallowed-errors: none"
