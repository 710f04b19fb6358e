# Dragging the main window's background moves it on every screen a user meets: the welcome
# screen, Settings, the deck list and a deck's page; on a control, the drag stays with the control.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
start() {
  "$app" >"$WALK_TMP/app-$RANDOM.log" 2>&1 &
  WALK_PIDS+=("$!")
  app_pid=$!
  walk_wait_window main
}
quit() {
  walk_keys Tessalo ctrl+q
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || return 0; sleep 0.1; done
  walk_fail "Tessalo did not quit"
}
# A point of the main window's own background: 12 across from its left edge and UP from its bottom.
corner() {
  walk_query "'%d %d' % (window('main')['x'] + 12, window('main')['y'] + window('main')['height'] - $1)"
}
drag_main() {
  # shellcheck disable=SC2046
  walk_drag_moves main $(corner "${1:-12}")
}

start
walk_wait "item('walk.content')['text'] == 'welcome'"
drag_main
walk_screenshot window-drag-welcome

walk_keys Tessalo ctrl+comma
walk_wait "item('walk.content')['text'] == 'settings'"
drag_main
quit

"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --data "$XDG_DATA_HOME/Tessalo"
start
walk_wait "item('walk.tile.Capitals') is not None"
drag_main
# A drag that starts on a deck's tile is no window drag.
before=$(walk_query "(window('main')['x'], window('main')['y'])")
tile=$(walk_query "'%d %d' % (item('walk.tile.Capitals')['x'] + 40, item('walk.tile.Capitals')['y'] + 20)")
# shellcheck disable=SC2086
xdotool mousemove --sync $tile mousedown 1 mousemove_relative --sync 30 20 mouseup 1
sleep 0.3
[[ $(walk_query "(window('main')['x'], window('main')['y'])") == "$before" ]] || walk_fail "a drag on a tile moved the window"

# Released on the tile, that press may have been a click that opened the deck already.
walk_query "item('walk.deckHeading') is not None" >/dev/null 2>&1 || walk_click walk.tile.Capitals
walk_wait "item('walk.deckHeading') is not None and item('walk.deckHeading')['text'] == 'Capitals'"
drag_main
walk_screenshot window-drag-deck-page
quit
echo "window-drag walk: the welcome screen, Settings, the deck list and a deck page move the window"
