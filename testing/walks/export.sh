# A deck exported from its page on a collection kept on this computer: More, Export Deck…, and the
# desktop's chooser (the stand-in portal) answers with a path, offered the deck's name in the home
# folder; again over the same file, which the desktop's chooser has confirmed, so it is replaced
# at once. Then, with no portal on the bus, the application's own dialog: a path typed into it over
# the same file, which is replaced once the user says so (declined first, which opens the dialog
# again). The package opens with the engine's reader each time, and no scratch folder of the
# export is left behind.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --data "$XDG_DATA_HOME/Tessalo" >/dev/null
# The dialog opens in the home folder (there is no Documents folder here) with the deck's name.
target=$HOME/capitals.apkg

walk_portal
echo "$target" >"$WALK_PORTAL_ANSWERS"
walk_launch "$WALK_BUILD/client/tessalo"
walk_wait "item('walk.content')['text'] == 'deckList' and item('walk.tile.Capitals') is not None"
walk_click walk.tile.Capitals
walk_wait "item('walk.more') is not None"

open_export() {
  walk_click walk.more
  walk_wait "item('walk.exportDeck') is not None"
  walk_click walk.exportDeck
}

wait_saved() {
  local tries=0
  until [[ -s $target ]] && [[ $(find "$TMPDIR" -maxdepth 1 -name 'Tessalo Export*' | wc -l) == 0 ]]; do
    (( ++tries > 100 )) && walk_fail "the export was not saved at $target: $(grep export "$XDG_DATA_HOME/Tessalo/diagnostics.jsonl")"
    sleep 0.1
  done
  out=$(printf 'preview %s\n' "$target" | "$WALK_BUILD/client/tessalo-driver" --data "$WALK_TMP/driver")
  grep -q "^preview: .* cards in 1 deck" <<<"$out" || walk_fail "the package did not open: $out"
}

# The desktop's chooser: asked to save, modal to the main window, offered the deck's name in the
# home folder with the package filter; its answer is written without a question of ours.
export_by_portal() {
  local asked
  asked=$(wc -l <"$WALK_PORTAL_LOG")
  open_export
  local tries=0
  until (( $(wc -l <"$WALK_PORTAL_LOG") > asked )); do
    (( ++tries > 100 )) && walk_fail "the portal was not asked: $(cat "$WALK_PORTAL_LOG")"
    sleep 0.1
  done
  python3 - "$WALK_PORTAL_LOG" "$HOME" <<'PY' || walk_fail "the portal was asked wrongly: $(tail -n1 "$WALK_PORTAL_LOG")"
import json, sys
question = json.loads(open(sys.argv[1]).read().splitlines()[-1])
assert question["method"] == "SaveFile", question
assert question["current_name"] == "Capitals.apkg", question
assert question["current_folder"] == sys.argv[2], question
assert question["parent"].startswith("x11:"), question
assert question["filters"] == ["Anki package: *.apkg"], question
assert question["accept_label"] == "Save" and question["modal"], question
PY
  wait_saved
  [[ $(walk_query "item('walk.replaceExport') is None") == true ]] ||
    walk_fail "the flow asked again after the desktop's chooser"
}

export_by_portal
walk_screenshot export-saved
first=$(stat -c %Y.%i "$target")
sleep 1.1
export_by_portal
[[ $(stat -c %Y.%i "$target") != "$first" ]] || walk_fail "the second export did not replace the file"

# No portal: the application's own dialog.
kill "$WALK_PORTAL_PID"
wait "$WALK_PORTAL_PID" 2>/dev/null || true

export_once() {
  open_export
  sleep 1.5
  walk_screenshot export-dialog
  # The dialog sits in the middle of the window; its name field a little left of and below the
  # middle. A new name replaces the one offered.
  local field
  field=$(walk_query "'%d %d' % (window('main')['x'] + window('main')['width'] // 2 - 77, window('main')['y'] + window('main')['height'] // 2 + 128)")
  # shellcheck disable=SC2086
  xdotool mousemove --sync $field click 1
  xdotool key ctrl+a
  xdotool type --delay 20 "$(basename "$target")"
  walk_screenshot export-typed
  # The dialog's accept button, right of the filter below the name.
  local accept
  accept=$(walk_query "'%d %d' % (window('main')['x'] + window('main')['width'] // 2 + 116, window('main')['y'] + window('main')['height'] // 2 + 173)")
  # shellcheck disable=SC2086
  xdotool mousemove --sync $accept click 1
  if [[ ${1:-} == replace ]]; then
    walk_wait "item('walk.replaceExport') is not None"
    walk_screenshot export-replace
    # Cancel, the focused button, goes back to the dialog with the same name.
    xdotool key Return
    sleep 1.5
    # shellcheck disable=SC2086
    xdotool mousemove --sync $accept click 1
    walk_wait "item('walk.replaceExport') is not None"
    walk_click walk.replaceExport
  fi
  wait_saved
}

first=$(stat -c %Y.%i "$target")
sleep 1.1
export_once replace
[[ $(stat -c %Y.%i "$target") != "$first" ]] || walk_fail "the second export did not replace the file"
left=$(find "$TMPDIR" -name 'Tessalo Export*' | head -n1)
[[ -z $left ]] || walk_fail "an export folder was left: $left"
echo "export walk: a deck saved where the desktop's chooser said, twice, then over the same file through the application's own dialog"
