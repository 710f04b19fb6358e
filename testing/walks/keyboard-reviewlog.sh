# The review log by keyboard alone, on a collection kept on this computer with ninety days of
# answers, with no click: Tab and Return on the deck list's link open the log on its newest
# answer; Tab and Shift+Tab go round the bar, the filters and the rows in reading order, each stop
# showing its focus ring; Down and Up move from answer to answer, the list scrolling each into
# view; Return on an answer changes nothing; Escape comes back to the decks. A screenshot of every
# step lands in build/walks/keyboard-reviewlog-*.png.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

shot_prefix=keyboard-reviewlog
. "$(dirname "$0")/keyboard-steps.bash"

launch_on_decks
at_focus main walk.tile.Capitals bare

# The footer's link is the stop after the decks; Return opens the log on its newest answer.
tab_through Tessalo main Tab walk.reviewLog
walk_keys Tessalo Return
walk_wait "item('walk.logHeading') is not None"
at_focus main walk.logRow.0

# Reading order: the bar, the filters, the rows; round both ways.
log_page=(walk.back walk.filter.All walk.filter.Again walk.filter.Hard walk.filter.Good walk.filter.Easy walk.logRow.0)
tab_through Tessalo main Tab "${log_page[@]}"
mapfile -t back < <(reversed "${log_page[@]}")
tab_through Tessalo main shift+Tab "${back[@]:1}" walk.logRow.0

# Down a screen and more, one answer at a time, each in full view; then back up.
for ((row = 1; row <= 12; row++)); do tab_through Tessalo main Down "walk.logRow.$row"; done
# The log has scrolled: its heading is above the list's top.
walk_wait "item('walk.logHeading')['y'] + item('walk.logHeading')['height'] <= item('walk.logRows')['y']"
for ((row = 11; row >= 9; row--)); do tab_through Tessalo main Up "walk.logRow.$row"; done

# Return on an answer opens nothing: the log stays, on the same answer.
walk_keys Tessalo Return
at_focus main walk.logRow.9
walk_wait "item('walk.logHeading') is not None"

# Tab from the middle of the log goes on to the bar; Shift+Tab comes back to the same answer.
tab_through Tessalo main Tab walk.back
tab_through Tessalo main shift+Tab walk.logRow.9

# Escape comes back to the decks, on the first one.
walk_keys Tessalo Escape
walk_wait "item('walk.logHeading') is None"
at_focus main walk.tile.Capitals
echo "keyboard review-log walk: $step steps without the pointer"
