# A signed-in computer whose keyring answers only after 5 s: the main window is up in its loading
# state before the keyring has answered anything, and the signed-in collection opens in that same
# window once it does, with no notice about the keyring.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

walk_signed_in
walk_keyring_standin 5000

walk_launch "$WALK_BUILD/client/tessalo"
walk_wait "window('main') is not None and item('walk.content')['text'] == 'loading'"
grep -q '^answered' "$WALK_KEYRING_LOG" && walk_fail "the window waited for the keyring: $(cat "$WALK_KEYRING_LOG")"
first_window=$(xdotool search --onlyvisible --name '^Tessalo$' | head -n1)
walk_screenshot keyring-late-loading
walk_wait "item('walk.content')['text'] == 'deckList'"
grep -q '^answered' "$WALK_KEYRING_LOG" || walk_fail "the keyring never answered through the stand-in"
[[ $(xdotool search --onlyvisible --name '^Tessalo$') == "$first_window" ]] ||
  walk_fail "the collection did not open in the window already shown"
[[ $(walk_query "item('walk.keyringNotice') is None") == true ]] || walk_fail "a notice about an answering keyring"
if grep -q '"kind":"keychain.blocked"' "$XDG_DATA_HOME/Tessalo/diagnostics.jsonl"; then
  walk_fail "the main thread waited for the keyring"
fi
walk_no_nested_loops
walk_screenshot keyring-late-signed-in
echo "keyring-late walk: window before the keyring answered, signed-in collection opened in it"
