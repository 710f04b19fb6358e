# The settings page on a collection kept on this computer, started over a damaged settings file:
# Ctrl+, opens General; Dark is stored and turns the window dark; Scheduling from the rail takes
# 85 with Return, shows "Saved" and writes 0.85; Ctrl+? opens its help, whose "Sync" goes to that pane;
# Escape closes the help, then the page;
# Ctrl+, reopens at Sync; a settings link from a second launch shows About.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
settings=$XDG_CONFIG_HOME/com.quillmoth.tessalo.conf
collection=$XDG_DATA_HOME/Tessalo/collection.json
"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --data "$XDG_DATA_HOME/Tessalo" >/dev/null
head -c 600 /dev/urandom >"$settings"
printf '\n[General\nappearance=42\nrememberMainWindowPlace=maybe\n' >>"$settings"

walk_launch "$app"
walk_wait_window main
walk_wait "item('walk.content')['text'] == 'deckList'"
walk_keys Tessalo ctrl+comma
walk_wait "item('walk.settingsPane')['text'] == 'general'"
walk_wait "item('walk.appearance') is not None"
walk_screenshot settings-general

# Dark is the third of the three segments.
at=$(walk_query "'%d %d' % (item('walk.appearance')['x'] + item('walk.appearance')['width'] * 5 // 6, item('walk.appearance')['y'] + item('walk.appearance')['height'] // 2)")
# shellcheck disable=SC2086
xdotool mousemove --sync $at click 1
walk_wait "item('walk.appearance.resolved')['text'] == 'dark'"
grep -q '^appearance=dark$' "$settings" || walk_fail "the settings file does not hold dark: $(grep -a appearance "$settings")"
walk_screenshot settings-dark

walk_click walk.rail.scheduling
walk_wait "item('walk.settingsPane')['text'] == 'scheduling'"
walk_wait "item('walk.saved')['text'] == ''"
walk_wait "item('walk.retention') is not None"
walk_click walk.retention
shown=$(walk_item walk.savedShown text)
walk_keys Tessalo ctrl+a 8 5 Return
walk_wait "int(item('walk.savedShown')['text']) > $shown"
for _ in $(seq 50); do
  python3 -c "import json,sys; sys.exit(abs(json.load(open('$collection'))['config']['desired_retention'] - 0.85) > 1e-6)" && break
  sleep 0.1
done
python3 -c "import json,sys; sys.exit(abs(json.load(open('$collection'))['config']['desired_retention'] - 0.85) > 1e-6)" ||
  walk_fail "collection.json does not hold 0.85"
walk_screenshot settings-scheduling-saved

walk_keys Tessalo ctrl+question
walk_wait_window "How this page works"
walk_screenshot settings-help
walk_click walk.seeAlso.sync
walk_wait "item('walk.settingsPane')['text'] == 'sync'"
walk_wait "window('How this page works') is None"
walk_keys Tessalo ctrl+question
walk_wait_window "How this page works"
walk_keys "How this page works" Escape
walk_wait "window('How this page works') is None"
walk_keys Tessalo Escape
walk_wait "item('walk.content')['text'] == 'deckList'"

walk_keys Tessalo ctrl+comma
walk_wait "item('walk.settingsPane')['text'] == 'sync'"
"$app" tessalo://settings/about || walk_fail "the hand-over of a settings link failed"
walk_wait "item('walk.settingsPane')['text'] == 'about'"
echo "settings walk: General, Dark, Scheduling 85 saved, help, Sync, Escape twice, Ctrl+, at Sync, a link to About"
