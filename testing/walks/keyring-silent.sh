# A signed-in computer whose keyring never answers, as one stuck behind an unlock prompt that
# cannot show: the main window comes up in its loading state while the keyring is still silent,
# says after a few seconds that it waits for the keyring, and once the keyring's time is up opens
# the collection kept on this computer with a notice that names the keyring. Nothing waited on the
# main thread, nothing was written over, and the next launch, with the keyring answering, opens the
# signed-in collection.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
diagnostics=$XDG_DATA_HOME/Tessalo/diagnostics.jsonl
walk_signed_in
walk_keyring_standin never

walk_launch "$app"
app_pid=${WALK_PIDS[-1]}
# Far below the keyring's limit: the window does not wait for it.
WALK_WAIT_SECONDS=10 walk_wait "window('main') is not None and item('walk.content')['text'] == 'loading'"
grep -q '^held' "$WALK_KEYRING_LOG" || walk_fail "the application never asked the stand-in keyring"
walk_wait "item('walk.loadingText')['text'].startswith('Waiting for the keyring to answer.')"
walk_screenshot keyring-silent-waiting

walk_wait "item('walk.content')['text'] == 'welcome' and item('walk.keyringNotice') is not None"
grep -q '"kind":"keychain.no-answer"' "$diagnostics" || walk_fail "the silent keyring was not recorded"
if grep -q '"kind":"keychain.blocked"' "$diagnostics"; then walk_fail "the main thread waited for the keyring"; fi
walk_no_nested_loops
walk_screenshot keyring-silent-notice
# The window answered input all along: Settings opens over the notice.
walk_keys Tessalo ctrl+comma
walk_wait "item('walk.content')['text'] == 'settings'"
walk_keys Tessalo ctrl+q
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && walk_fail "Ctrl+Q did not quit"

export DBUS_SESSION_BUS_ADDRESS=$WALK_KEYRING_UPSTREAM
walk_launch "$app"
walk_wait "item('walk.content')['text'] == 'deckList'"
[[ $(walk_query "item('walk.keyringNotice') is None") == true ]] || walk_fail "a notice about an answering keyring"
echo "keyring-silent walk: window at once, waiting said, local collection with the keyring named, sign-in kept"
