#!/usr/bin/env bash
# Runs the keychain test against a real Secret Service: a private D-Bus session with a throw-away
# gnome-keyring whose files live in a temporary home. Exit 77 (skipped) where the tools are missing.
set -euo pipefail
test_binary=$1

for tool in dbus-run-session gnome-keyring-daemon dbus-send; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

exec dbus-run-session -- bash -c '
  set -euo pipefail
  # A password on stdin creates and unlocks the login keyring (an empty one creates none); it is
  # random per run and the keyring is deleted with the scratch home.
  head -c 16 /dev/urandom | od -An -tx1 | tr -d " \n" | gnome-keyring-daemon --foreground --unlock --components=secrets >"$HOME/keyring.log" 2>&1 &
  keyring=$!
  trap "kill $keyring 2>/dev/null || true" EXIT
  deadline=$((SECONDS + 20))
  # Ready once our daemon owns the name (asking the service itself earlier would start a second one
  # by D-Bus activation) and the default collection, the login keyring, exists.
  ready() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" &&
    dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
      org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null | grep -q "collection/login"
  }
  until ready; do
    if ! kill -0 $keyring 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      echo "gnome-keyring did not come up:"; cat "$HOME/keyring.log"; exit 1
    fi
    sleep 0.1
  done
  "$0"
' "$test_binary"
