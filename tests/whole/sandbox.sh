#!/bin/sh
# Runs a program as a user would, but cut off: its own network namespace with
# only loopback up (so public default hosts reach nothing), its own session
# bus and an unlocked Secret Service. The program's process id goes to
# $STRATOVANE_PIDFILE so that the test can signal it directly; the exit code
# is the program's.
#   sandbox.sh program [arguments...]
# With STRATOVANE_SECRETS set to a program, that program stands in for the
# keyring (a store that never answers, say). With STRATOVANE_SECOND set to a
# file, a second copy starts on the same bus once the first owns its name there
# (right away when the value ends in ".now" or there is no bus); its process
# id goes to that file and its exit code, once it ends, to that file plus
# ".rc". STRATOVANE_READONLY
# names a file or folder that is mounted read-only (so that even root cannot
# write it), and STRATOVANE_NOBUS runs the program without any session bus.
# STRATOVANE_PEER is a command run inside the namespace before the program (a
# server on 127.0.0.1 there); with STRATOVANE_PEER_READY naming a file, the
# program starts once that file exists. The peer is stopped when the program
# has ended. With a session bus, $STRATOVANE_PIDFILE.up is made once the
# program's object answers on it, the last step of its start: a test waits
# for that file instead of guessing how long a start takes.
if [ "${1:-}" = "--inner" ]; then
  shift
  if [ -n "${STRATOVANE_READONLY:-}" ]; then
    mount --bind "$STRATOVANE_READONLY" "$STRATOVANE_READONLY" &&
      mount -o remount,ro,bind "$STRATOVANE_READONLY" || exit 97
  fi
  if [ -n "${STRATOVANE_NOBUS:-}" ]; then
    :
  elif [ -n "${STRATOVANE_SECRETS:-}" ]; then
    "$STRATOVANE_SECRETS" &
  else
    printf somepassword | gnome-keyring-daemon --foreground --unlock --components=secrets \
      >/dev/null 2>&1 &
  fi
  [ -z "${STRATOVANE_NOBUS:-}" ] && keyring=$!
  # Until the keyring owns its name, a call would start a second, locked one.
  i=0
  [ -n "${STRATOVANE_NOBUS:-}" ] && i=600
  while [ $i -lt 600 ]; do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q "boolean true"; then
      break
    fi
    i=$((i + 1))
    sleep 0.05
  done
  if [ -n "${STRATOVANE_PEER:-}" ]; then
    sh -c "exec $STRATOVANE_PEER" &
    peer=$!
    i=0
    while [ -n "${STRATOVANE_PEER_READY:-}" ] && [ $i -lt 600 ] &&
      [ ! -e "$STRATOVANE_PEER_READY" ]; do
      i=$((i + 1))
      sleep 0.05
    done
  fi
  "$@" &
  program=$!
  [ -n "${STRATOVANE_PIDFILE:-}" ] && echo "$program" >"$STRATOVANE_PIDFILE.tmp" &&
    mv "$STRATOVANE_PIDFILE.tmp" "$STRATOVANE_PIDFILE"
  if [ -n "${STRATOVANE_PIDFILE:-}" ] && [ -z "${STRATOVANE_NOBUS:-}" ]; then
    (
      while kill -0 "$program" 2>/dev/null; do
        if dbus-send --session --print-reply --dest=org.stratovane.StratovaneX \
          /org/stratovane/StratovaneX org.freedesktop.DBus.Introspectable.Introspect 2>/dev/null |
          grep -q 'interface name="org.stratovane.StratovaneX"'; then
          : >"$STRATOVANE_PIDFILE.up"
          break
        fi
        sleep 0.1
      done
    ) &
  fi
  if [ -n "${STRATOVANE_SECOND:-}" ]; then
    case "$STRATOVANE_SECOND" in
    *.now) ;;
    *)
      # Once the first owns its name on the bus, however long a busy machine
      # makes that take.
      i=0
      while [ -z "${STRATOVANE_NOBUS:-}" ] && [ $i -lt 1200 ] && kill -0 "$program" 2>/dev/null &&
        ! dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
          org.freedesktop.DBus.NameHasOwner string:org.stratovane.StratovaneX 2>/dev/null |
        grep -q "boolean true"; do
        i=$((i + 1))
        sleep 0.05
      done
      ;;
    esac
    (
      "$@" &
      second=$!
      echo "$second" >"$STRATOVANE_SECOND.tmp" && mv "$STRATOVANE_SECOND.tmp" "$STRATOVANE_SECOND"
      wait "$second"
      echo $? >"$STRATOVANE_SECOND.rc.tmp" && mv "$STRATOVANE_SECOND.rc.tmp" "$STRATOVANE_SECOND.rc"
    ) &
    seconds=$!
  fi
  wait "$program"
  rc=$?
  [ -n "${seconds:-}" ] && wait "$seconds"
  if [ -n "${peer:-}" ]; then
    kill "$peer" 2>/dev/null
    wait "$peer" 2>/dev/null
  fi
  if [ -n "${keyring:-}" ]; then
    kill "$keyring" 2>/dev/null
    wait "$keyring" 2>/dev/null
  fi
  exit $rc
fi
if [ "$(id -u)" -eq 0 ]; then ns="--net --mount"; else ns="--user --map-root-user --net --mount"; fi
if [ -n "${STRATOVANE_NOBUS:-}" ]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/stratovane-no-bus"
  # shellcheck disable=SC2086,SC2016
  exec unshare $ns sh -c 'ip link set lo up && exec sh "$0" --inner "$@"' "$0" "$@"
fi
# shellcheck disable=SC2086,SC2016
exec unshare $ns sh -c 'ip link set lo up && exec dbus-run-session -- sh "$0" --inner "$@"' \
  "$0" "$@"
