# Settings by keyboard alone, on a collection kept on this computer, with no click: Ctrl+, starts on
# the rail at General, with no ring until a key moves the focus; Tab and Shift+Tab go down the rail,
# the masthead, the pane and the footer in reading order, each stop showing its focus ring; Up and
# Down choose panes; on Sync, Tab reaches the link inside a sentence, and Return follows it; Escape
# comes back to the decks, on the first one. A screenshot of every step lands in
# build/walks/keyboard-settings-*.png.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

shot_prefix=keyboard-settings
. "$(dirname "$0")/keyboard-steps.bash"

launch_on_decks
at_focus main walk.tile.Capitals bare

# Ctrl+, opens Settings with the keyboard on the rail, at General; a shortcut moves no focus, so
# the ring waits for the first Tab.
walk_keys Tessalo ctrl+comma
walk_wait "item('walk.settingsPane') is not None and item('walk.settingsPane')['text'] == 'general'"
at_focus main walk.rail.general bare
settings=(walk.rail.accountLine walk.settingsDone walk.appearance/segment0 walk.appearance/segment1
  walk.appearance/segment2 walk.settings/paneArea/settingsScroll/rememberMain/switch
  walk.settings/paneArea/settingsScroll/rememberOthers/switch
  walk.putBack walk.help walk.rail.general)
tab_through Tessalo main Tab "${settings[@]}"
mapfile -t back < <(reversed "${settings[@]}")
tab_through Tessalo main shift+Tab "${back[@]:1}" walk.rail.general

# The rail with the arrows: each row chosen shows its pane.
for pane in scheduling sync account about; do
  tab_through Tessalo main Down "walk.rail.$pane"
  walk_wait "item('walk.settingsPane')['text'] == '$pane'"
done
tab_through Tessalo main Down walk.rail.about
for pane in account sync scheduling general; do
  tab_through Tessalo main Up "walk.rail.$pane"
  walk_wait "item('walk.settingsPane')['text'] == '$pane'"
done

# Sync: the two tiles, then the link inside the sentence under them; Return on it shows its pane,
# and the keyboard goes to that pane's row.
tab_through Tessalo main Down walk.rail.scheduling walk.rail.sync
walk_wait "item('walk.settingsPane')['text'] == 'sync'"
sync=(walk.rail.accountLine walk.settingsDone walk.sync.account walk.sync.off walk.sync.choice/link.Account
  walk.help walk.rail.sync)
tab_through Tessalo main Tab "${sync[@]}"
tab_through Tessalo main shift+Tab walk.help walk.sync.choice/link.Account
walk_keys Tessalo Return
walk_wait "item('walk.settingsPane')['text'] == 'account'"
at_focus main walk.rail.account

# Escape comes back to the decks, on the first deck.
walk_keys Tessalo Escape
walk_wait "item('walk.content')['text'] == 'deckList'"
at_focus main walk.tile.Capitals
echo "keyboard settings walk: $step steps without the pointer"
