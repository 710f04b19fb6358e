# The application's first start and its links: the main window 860x640 in the middle of the
# screen; "launch" and "app.active" recorded; a settings link handed to the running application
# opens Settings at its pane while the second launch ends at once; a web address is refused (exit
# 2) and recorded; Ctrl+, opens Settings and Ctrl+Q quits.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
diagnostics=$XDG_DATA_HOME/Tessalo/diagnostics.jsonl
recorded() { grep -q "\"kind\":\"$1\",\"detail\":\"$2" "$diagnostics"; }

"$app" >"$WALK_TMP/first.log" 2>&1 &
first=$!
WALK_PIDS+=("$first")
walk_wait "window('main') is not None and window('main')['width'] == 860 and window('main')['height'] == 640"
walk_wait "window('main')['x'] == (1600 - 860) // 2 and window('main')['y'] == (1000 - 640) // 2"
walk_wait "item('walk.content')['text'] == 'welcome'"
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Tessalo$' | head -n1)"
walk_screenshot shell-first-start
for _ in $(seq 50); do recorded app.active "" && break; sleep 0.1; done
recorded launch "" || walk_fail "no launch event"
recorded app.active "" || walk_fail "no app.active event"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
started=$(now_ms)
"$app" tessalo://settings/sync || walk_fail "the hand-over of a settings link failed"
handed_ms=$(( $(now_ms) - started ))
walk_wait "item('walk.content')['text'] == 'settings'"
walk_wait "item('walk.settingsPane')['text'].endswith('sync')"
walk_screenshot shell-settings-sync
recorded app "link: tessalo://settings/sync" || walk_fail "the link was not recorded"

status=0
started=$(now_ms)
"$app" https://example.org/elsewhere || status=$?
refused_ms=$(( $(now_ms) - started ))
[[ $status == 2 ]] || walk_fail "a web address was not refused (exit $status)"
# A refusal takes the hand-over's path (start, ask the running window, end on its answer): on a
# busy machine both take longer, so the hand-over is measured against it, not against the clock.
(( handed_ms < 3000 + 2 * refused_ms )) ||
  walk_fail "the second launch did not end at once: ${handed_ms} ms, a refusal ${refused_ms} ms"
recorded app "link: https://example.org/elsewhere" || walk_fail "the refused link was not recorded"

walk_click walk.settingsDone
walk_wait "item('walk.content')['text'] == 'welcome'"
walk_keys Tessalo ctrl+comma
walk_wait "item('walk.content')['text'] == 'settings'"
walk_keys Tessalo ctrl+q
for _ in $(seq 50); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && walk_fail "Ctrl+Q did not quit"
walk_no_nested_loops
echo "shell walk: first start, link hand-over, refusal, Ctrl+, and Ctrl+Q"
