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
  source "$1"
  start_private_keyring "$HOME/keyring.log"
  trap "kill $PRIVATE_KEYRING_PID 2>/dev/null || true" EXIT
  "$2"
' bash "$(dirname "$0")/../../fixtures/keyring/private-keyring.sh" "$test_binary"
