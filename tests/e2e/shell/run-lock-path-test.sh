#!/usr/bin/env bash
# A launch that cannot take the instance lock (its path is a folder or a link, or the runtime folder
# is read-only) never acts as the proxy's owner: it ends with a non-zero status and one line naming
# the path and the reason, runs no recovery (a leftover journal and the proxy it would restore stay
# as they are), writes no crash marker, and leaves whatever a link points at untouched.
# usage: run-lock-path-test.sh TIVOLAN_BINARY
set -euo pipefail
APP=${1:?usage: run-lock-path-test.sh TIVOLAN_BINARY}
. "$(dirname "$0")/scratch-session.sh"
. "$(dirname "$0")/connected-owner.sh"
LOCK="$XDG_RUNTIME_DIR/tivolan.lock"

# A run killed while connected left the proxy pointed at its core and its journal.
sleep 0 &
gone=$!
wait "$gone"
mkdir -p "$STATE"
cp "$WORK/connected.json" "$TIVOLAN_PROXY_FILE"
journal_of "$gone" 1 >"$JOURNAL"
cp "$JOURNAL" "$WORK/journal.before"
printf 'the user keeps this\n' >"$WORK/precious"

# Runs the app as a launch that must end at once: launch ROW [WRAPPER...]
launch() {
  local row=$1
  shift
  local status=0
  QT_LOGGING_RULES="" timeout 20 "$@" "$APP" >"$WORK/$row.out" 2>"$WORK/$row.err" || status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || { cat "$WORK/$row.err"; fail "$row: the launch exited with $status"; }
  [ "$(wc -l <"$WORK/$row.err")" -eq 1 ] || { cat "$WORK/$row.err"; fail "$row: expected one line"; }
  grep -qF "$LOCK" "$WORK/$row.err" || { cat "$WORK/$row.err"; fail "$row: the line should name the lock's path"; }
  grep -qE "$LOCK: .+; not starting" "$WORK/$row.err" || { cat "$WORK/$row.err"; fail "$row: the line should say why"; }
  cmp -s "$TIVOLAN_PROXY_FILE" "$WORK/connected.json" || fail "$row: the launch changed the proxy"
  cmp -s "$JOURNAL" "$WORK/journal.before" || fail "$row: the launch replayed or changed the journal"
  [ ! -e "$MARKER" ] || fail "$row: the launch wrote a crash marker"
  cmp -s "$WORK/precious" <(printf 'the user keeps this\n') || fail "$row: a file outside was changed"
  echo "$row: $(cat "$WORK/$row.err")"
}

mkdir "$LOCK"
launch folder
rmdir "$LOCK"

ln -s "$WORK/nowhere" "$LOCK"
launch dangling-link
[ ! -e "$WORK/nowhere" ] || fail "dangling-link: the link's target was created"
rm "$LOCK"

ln -s "$WORK/precious" "$LOCK"
launch link-to-a-file
rm "$LOCK"

# A read-only runtime folder: root writes into a folder whatever its mode, so as root the folder is
# mounted read-only in a mount namespace of the launch's own.
if [ "$(id -u)" -ne 0 ]; then
  chmod 500 "$XDG_RUNTIME_DIR"
  launch read-only-folder
  chmod 700 "$XDG_RUNTIME_DIR"
elif unshare -m --propagation private true 2>/dev/null; then
  launch read-only-folder unshare -m --propagation private sh -c \
    'mount --bind "$XDG_RUNTIME_DIR" "$XDG_RUNTIME_DIR" && mount -o remount,bind,ro "$XDG_RUNTIME_DIR" && exec "$@"' sh
else
  echo "read-only-folder: skipped (no mount namespace for root here)"
fi

# With a usable lock the same launch is the owner and runs the recovery.
"$APP" >"$WORK/first.log" 2>&1 &
first=$!
wait_for "$WORK/first.log" "proxy journal of an earlier run replayed"
cmp -s "$TIVOLAN_PROXY_FILE" "$WORK/user.json" || fail "the owner did not replay the journal"
echo "a launch that cannot take the lock leaves everything as it was"
