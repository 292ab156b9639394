#!/usr/bin/env bash
# on-session-bus.sh QUIVENGINE PROGRAM [ARG...]
#
# Runs PROGRAM on a session bus of its own on which QUIVENGINE is registered as its --register
# does it for a user: the first call to org.quiv.Engine starts the engine. What the bus and the
# engine write (the engine's journal) goes to the file named by $QUIV_ENGINE_JOURNAL; the
# program's own output goes where this script's goes.
set -euo pipefail
engine=$1
shift
dir=$(mktemp -d -t quiv-bus.XXXXXX)
trap 'rm -rf "$dir"' EXIT
export XDG_DATA_HOME=$dir/data XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state
export QUIV_ENGINE_JOURNAL=$dir/journal
"$engine" --register >/dev/null
cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$XDG_DATA_HOME/dbus-1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
# The bus daemon, and the engine it starts, write to the journal file; the program gets this
# script's output back through descriptors 3 and 4.
status=0
dbus-run-session --config-file="$dir/bus.conf" -- \
  sh -c 'exec "$@" >&3 2>&4 3>&- 4>&-' sh "$@" 3>&1 4>&2 >"$QUIV_ENGINE_JOURNAL" 2>&1 || status=$?
exit "$status"
