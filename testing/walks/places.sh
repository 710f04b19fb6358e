# Window places: a moved main window is written down within a second and comes back there at the
# next launch; a double-click near its top puts it back in the middle; with
# "rememberMainWindowPlace" off it opens in the middle whatever was written.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
places=$XDG_DATA_HOME/Tessalo/window-places.json
centred="window('main')['x'] == 370 and window('main')['y'] == 180"

start() {
  # The last launch's report would say its window is up before this one's is.
  rm -f "$TESSALO_WALK_REPORT"
  "$app" >"$WALK_TMP/app-$RANDOM.log" 2>&1 &
  WALK_PIDS+=("$!")
  app_pid=$!
  walk_wait "window('main') is not None"
  window_id=$(xdotool search --onlyvisible --name '^Tessalo$' | head -n1)
}
quit() {
  walk_keys Tessalo ctrl+q
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || return 0; sleep 0.1; done
  walk_fail "Tessalo did not quit"
}

start
walk_wait "$centred"
rm -f "$places"
xdotool windowmove --sync "$window_id" 120 90
moved=$(date +%s%N)
until [[ -s $places ]]; do
  (( ($(date +%s%N) - moved) / 1000000 < 1500 )) || walk_fail "no window-places.json a second after the move"
  sleep 0.05
done
grep -q '"x": 120' "$places" || walk_fail "the place written is not where the window went: $(cat "$places")"
quit

start
walk_wait "window('main')['x'] == 120 and window('main')['y'] == 90"
walk_screenshot places-restored
xdotool mousemove --sync 820 100 click --repeat 2 --delay 80 1
walk_wait "$centred"
quit

start
xdotool windowmove --sync "$window_id" 300 300
sleep 1
quit
printf '[General]\nrememberMainWindowPlace=false\n' >>"$XDG_CONFIG_HOME/com.quillmoth.tessalo.conf"
start
walk_wait "$centred"
quit
echo "places walk: written after a move, restored, centred by a double-click and when not remembered"
