# Quitting with an answer that could not be written: the collection file cannot be replaced (a
# folder stands in its place) when a card is answered; Ctrl+Q then asks before the window goes,
# Escape stays; once the folder is gone, Ctrl+Q and Return (Try Again) write the answer and quit.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

collection=$XDG_DATA_HOME/Tessalo/collection.json
answers() { python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["reviews"]))' "$collection"; }

"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --data "$XDG_DATA_HOME/Tessalo" >/dev/null
before=$(answers)
"$WALK_BUILD/client/tessalo" >"$WALK_TMP/app.log" 2>&1 &
app=$!
WALK_PIDS+=("$app")
walk_wait_window main
walk_wait "item('walk.content')['text'] == 'deckList'"

rm "$collection"
mkdir "$collection"
# The keyboard starts on the first deck; Return opens it, and Space on its Study button studies.
walk_wait "window('main')['focusName'].startswith('walk.tile.')"
walk_keys Tessalo Return
walk_wait "item('walk.deckHeading') is not None"
walk_wait "window('main')['focusName'] == 'walk.study'"
walk_keys Tessalo space
walk_wait_window Study
walk_wait "item('walk.studyState')['text'] == 'card/hidden/0'"
walk_keys Study space
walk_wait "item('walk.studyState')['text'] == 'card/shown/0'"
walk_keys Study 3
walk_wait "item('walk.studyState')['text'] in ('card/hidden/1', 'end/hidden/1')"
walk_keys Study Escape
walk_wait "window('Study') is None"

title="An answer is not saved"
walk_keys Tessalo ctrl+q
walk_wait_window "$title"
walk_screenshot quit-unsaved-asked
walk_keys "$title" Escape
walk_wait "window('$title') is None"
kill -0 "$app" 2>/dev/null || walk_fail "Escape quit"

walk_keys Tessalo ctrl+q
walk_wait_window "$title"
rmdir "$collection"
walk_keys "$title" Return
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && walk_fail "Try Again did not quit once the answer was written"
(( $(answers) == before + 1 )) || walk_fail "collection.json holds $(answers) answers, not $((before + 1))"
echo "quit-unsaved walk: asked before quitting, stayed on Escape, wrote the answer on Try Again and quit"
