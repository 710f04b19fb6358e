# Signed in at the stand-in's demo account: on the study card a problem is reported (Escape with
# the sheet open closes only the sheet; the POST reaches the service and the line appears), and
# words with spaces and digits typed into Front neither reveal nor rate the card and go out as one
# PATCH after the pause. Then a card is answered, and Ctrl+L shows today's answer; the Hard filter
# matches nothing and Show All brings the day back.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
walk_standin --log "$WALK_TMP/requests.log"
out=$(printf '%s\n' "signin $WALK_SERVICE_URL demo@example.com demo" |
  "$WALK_BUILD/client/tessalo-driver" --data "$WALK_TMP/driver" --keyring)
grep -qx "signed in" <<<"$out" || walk_fail "the driver did not sign in: $out"
requests() { grep -c "^$1" "$WALK_TMP/requests.log" || true; }

walk_launch "$app"
walk_wait "item('walk.content')['text'] == 'deckList'"
walk_click walk.tile.Spanish
walk_wait "item('walk.study') is not None"
walk_click walk.study
walk_wait_window Study
walk_wait "item('walk.fix.front') is not None and item('walk.fix.front')['text'] == 'el perro'"

# The sheet: Escape closes it and leaves the study screen open.
walk_click walk.reportProblem
walk_wait_window "Report a problem"
walk_wait "item('walk.reportMessage')['focus']"
walk_keys "Report a problem" W r o n g
walk_keys "Report a problem" Escape
walk_wait "window('Report a problem') is None"
walk_wait "window('Study') is not None and item('walk.reportProblem') is not None"

walk_click walk.reportProblem
walk_wait "item('walk.reportMessage') is not None and item('walk.reportMessage')['text'] == ''"
walk_keys "Report a problem" W r o n g space a r t i c l e
walk_click walk.reportSend
walk_wait "window('Report a problem') is None"
walk_wait "item('walk.reportLine') is not None and item('walk.reportLine')['text'] == 'You reported this card: Waiting for a look.'"
(( $(requests "POST /api/v1/reports") == 1 )) || walk_fail "the report was not posted"
walk_screenshot reviewlog-reported

# Typing into Front: spaces and digits reach the box, not the card's keys.
walk_click walk.fix.front
walk_wait "item('walk.fix.front')['focus']"
walk_keys Study End space 1 2 space d o g s
walk_wait "item('walk.fix.front')['text'] == 'el perro 12 dogs'"
walk_wait "item('walk.fixStatus')['text'] == 'Saved'"
(( $(requests "PATCH /api/v1/notes/note-1/fix") == 1 )) || walk_fail "expected one PATCH after the pause"
walk_wait "item('walk.fix.front') is not None"
walk_screenshot reviewlog-fixed
walk_keys Study Escape
walk_wait "window('Study') is None"

# One answer today, then the log.
walk_click walk.study
walk_wait_window Study
walk_wait "item('walk.reportProblem') is not None"
walk_keys Study space 3
walk_wait "item('walk.fix.text') is not None"
walk_keys Study Escape
walk_wait "window('Study') is None"
walk_keys Tessalo ctrl+l
walk_wait "item('walk.logHeading') is not None"
walk_wait "item('walk.dayTitle') is not None and item('walk.dayTitle')['text'] == 'Today'"
walk_screenshot reviewlog-today
walk_click walk.filter.Hard
walk_wait "item('walk.showAll') is not None"
walk_click walk.showAll
walk_wait "item('walk.dayTitle') is not None and item('walk.showAll') is None"
echo "review-log walk: report sent, Escape closes only the sheet, one PATCH for Front, Ctrl+L, Hard, Show All"
