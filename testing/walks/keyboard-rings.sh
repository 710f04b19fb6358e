# Focus rings are for the keyboard, on a collection kept on this computer: at launch the keyboard
# rests on the first deck with no ring on show; Tab shows one; a click on nothing takes it away and
# leaves the focus where it was; pages opened by clicks (the review log, a deck, Settings) start
# their keyboard where it always starts, with no ring, until an arrow or Tab shows it. A screenshot
# of every step lands in build/walks/keyboard-rings-*.png.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

shot_prefix=keyboard-rings
. "$(dirname "$0")/keyboard-steps.bash"

# A click on the desk beside the column, where nothing takes it; the pointer then goes back to its
# corner.
click_beside() {
  local at
  at=$(walk_query "'%d %d' % (window('main')['x'] + 12, window('main')['y'] + window('main')['height'] // 2)")
  # shellcheck disable=SC2086
  xdotool mousemove --sync $at click 1 mousemove --sync 1599 999
}
# A click on an item, the pointer then back in its corner.
click_on() {
  walk_click "$1"
  xdotool mousemove --sync 1599 999
}

launch_on_decks
at_focus main walk.tile.Capitals bare

# Tab shows the ring; a click beside the column takes it away, the focus staying put; Tab again
# shows it on the next stop.
tab_through Tessalo main Tab walk.reviewLog
click_beside
at_focus main walk.reviewLog bare
tab_through Tessalo main Tab walk.settingsButton

# The log opened by a click starts on its newest answer, unringed; Down rings the next one.
click_on walk.reviewLog
walk_wait "item('walk.logHeading') is not None"
at_focus main walk.logRow.0 bare
tab_through Tessalo main Down walk.logRow.1

# Back by a click, then a deck by a click: the page starts on Study, unringed; Tab rings Add Card.
click_on walk.back
walk_wait "item('walk.content')['text'] == 'deckList' and item('walk.logHeading') is None"
click_on walk.tile.Landscape
walk_wait "item('walk.deckHeading') is not None and item('walk.deckHeading')['text'] == 'Landscape'"
at_focus main walk.study bare
tab_through Tessalo main Tab walk.addCard

# Settings by a click: the rail's pane, unringed, on every pane the rail's clicks choose; Down
# rings the pane below.
click_on walk.back
walk_wait "item('walk.content')['text'] == 'deckList' and item('walk.deckHeading') is None"
click_on walk.settingsButton
walk_wait "item('walk.settingsPane') is not None and item('walk.settingsPane')['text'] == 'general'"
at_focus main walk.rail.general bare
click_on walk.rail.sync
walk_wait "item('walk.settingsPane')['text'] == 'sync'"
at_focus main walk.rail.sync bare
tab_through Tessalo main Down walk.rail.account
echo "keyboard rings walk: $step steps"
