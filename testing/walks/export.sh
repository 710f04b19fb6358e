# A deck exported from its page on a collection kept on this computer: More, Export Deck…, a path
# typed into the save dialog; then again over the same file, which is replaced once the user says
# so (declined first, which opens the dialog again). The package opens
# with the engine's reader each time, and no scratch folder of the export is left behind.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

export TMPDIR=$WALK_TMP/tmp
mkdir -p "$TMPDIR"
"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --data "$XDG_DATA_HOME/Tessalo" >/dev/null
# The dialog opens in the home folder (there is no Documents folder here) with the deck's name.
target=$HOME/capitals.apkg

walk_launch "$WALK_BUILD/client/tessalo"
walk_wait "item('walk.content')['text'] == 'deckList' and item('walk.tile.Capitals') is not None"
walk_click walk.tile.Capitals
walk_wait "item('walk.more') is not None"

export_once() {
  walk_click walk.more
  walk_wait "item('walk.exportDeck') is not None"
  walk_click walk.exportDeck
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
  local tries=0
  until [[ -s $target ]] && [[ $(find "$TMPDIR" -maxdepth 1 -name 'Tessalo Export*' | wc -l) == 0 ]]; do
    (( ++tries > 100 )) && walk_fail "the export was not saved at $target: $(grep export "$XDG_DATA_HOME/Tessalo/diagnostics.jsonl")"
    sleep 0.1
  done
  out=$(printf 'preview %s\n' "$target" | "$WALK_BUILD/client/tessalo-driver" --data "$WALK_TMP/driver")
  grep -q "^preview: .* cards in 1 deck" <<<"$out" || walk_fail "the package did not open: $out"
}

export_once
walk_screenshot export-saved
first=$(stat -c %Y.%i "$target")
sleep 1.1
export_once replace
[[ $(stat -c %Y.%i "$target") != "$first" ]] || walk_fail "the second export did not replace the file"
left=$(find "$TMPDIR" -name 'Tessalo Export*' | head -n1)
[[ -z $left ]] || walk_fail "an export folder was left: $left"
echo "export walk: a deck saved to a typed path, then again over the same file"
