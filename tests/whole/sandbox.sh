#!/bin/sh
# Runs a program as a user would, but cut off: its own network namespace with
# only loopback up (so public default hosts reach nothing), its own session
# bus and an unlocked Secret Service. The program's process id goes to
# $STRATOVANE_PIDFILE so that the test can signal it directly; the exit code
# is the program's.
#   sandbox.sh program [arguments...]
if [ "${1:-}" = "--inner" ]; then
  shift
  printf somepassword | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >/dev/null 2>&1 &
  keyring=$!
  # Until the keyring owns its name, a call would start a second, locked one.
  i=0
  while [ $i -lt 200 ]; do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true"; then
      break
    fi
    i=$((i + 1))
    sleep 0.05
  done
  "$@" &
  program=$!
  [ -n "${STRATOVANE_PIDFILE:-}" ] && echo "$program" >"$STRATOVANE_PIDFILE.tmp" &&
    mv "$STRATOVANE_PIDFILE.tmp" "$STRATOVANE_PIDFILE"
  wait "$program"
  rc=$?
  kill "$keyring" 2>/dev/null
  wait "$keyring" 2>/dev/null
  exit $rc
fi
if [ "$(id -u)" -eq 0 ]; then ns="--net"; else ns="--user --map-root-user --net"; fi
# shellcheck disable=SC2086,SC2016
exec unshare $ns sh -c 'ip link set lo up && exec dbus-run-session -- sh "$0" --inner "$@"' \
  "$0" "$@"
