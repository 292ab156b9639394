#!/usr/bin/env bash
# No failure vanishes without a trace: in the programs and their libraries, no handler does
# nothing, neither one that catches everything (`catch (...) {}`) nor one of a named error type
# (`catch (const DataServerError &) {}`, `catch (const X &e) {}`), on one line or over several. A
# handler logs the failure with the program's logging (ui::journal, qWarning), reports it, or
# does what the failure calls for; one that drops it on purpose says why in a comment inside it.
#
# usage: scripts/swallowed-errors.sh
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

folders=(client console database dataserver desk engine grid platform reports)
existing=()
for f in "${folders[@]}"; do [[ -d $f ]] && existing+=("$f"); done

# "file:line: catch (...) {}" for a handler of everything, "file:line: catch (Type &) {}" for
# one of a named type.
hits=$(
  find "${existing[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 -r perl -0777 -ne '
      my $code = $_;
      while ($code =~ /catch\s*\(\s*(?:\.\.\.|(?:const\s+)?([A-Za-z_][\w:]*)(?:\s+const)?\s*&\s*\w*)\s*\)\s*\{\s*\}/g) {
        my $line = 1 + (substr($code, 0, $-[0]) =~ tr/\n//);
        my $what = defined $1 ? "$1 &" : "...";
        print "$ARGV:$line: catch ($what) {}\n";
      }'
)

if [[ -n $hits ]]; then
  echo "swallowed-errors: handlers that drop a failure without a trace:"
  sed 's/^/  /' <<<"$hits"
  echo "To mend it: log the failure (ui::journal(... + ui::describeFailure(std::current_exception()))"
  echo "or e.display() in the programs, qWarning() in the data server and the engine), report it,"
  echo "or say in a comment inside the handler why it may be dropped there."
  exit 1
fi
echo "swallowed-errors: none"
