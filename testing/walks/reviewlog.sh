# Signed in at the stand-in with the starter collection, its Capitals cards fixable: on the study card a problem is reported (Escape with
# the sheet open closes only the sheet; the POST reaches the service and the line appears), and
# words with spaces and digits typed into Front neither reveal nor rate the card and go out as one
# PATCH after the pause. Then a card is answered, and Ctrl+L shows today's answer; the Hard filter
# leaves it out, Easy matches nothing and Show All brings the day back.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --collection "$WALK_TMP/starter.json"
python3 - "$WALK_TMP/starter.json" <<'PY'
import json, sys
path = sys.argv[1]
collection = json.load(open(path))
collection["can_fix"] = True
capitals = collection["decks"][0]["id"]
collection["notes"] = {}
for card in collection["cards"]:
    if card["deck_id"] == capitals:
        card["note_id"] = "note-" + card["id"]
        collection["notes"][card["note_id"]] = {"front": card["front"], "back": card["back"]}
json.dump(collection, open(path, "w"))
PY
walk_standin --account ada@example.com pw --collection "$WALK_TMP/starter.json" --log "$WALK_TMP/requests.log"
out=$(printf '%s\n' "signin $WALK_SERVICE_URL ada@example.com pw" |
  "$WALK_BUILD/client/tessalo-driver" --data "$WALK_TMP/driver" --keyring)
grep -qx "signed in" <<<"$out" || walk_fail "the driver did not sign in: $out"
requests() { grep -c "^$1" "$WALK_TMP/requests.log" || true; }

walk_launch "$app"
walk_wait "item('walk.content')['text'] == 'deckList'"
walk_click walk.tile.Capitals
walk_wait "item('walk.deckHeading') is not None and item('walk.deckHeading')['text'] == 'Capitals'"
sleep 0.6  # the page slides in; a click before it lands still reaches the deck list
walk_click walk.study
walk_wait_window Study
walk_wait "item('walk.fix.front') is not None and item('walk.fix.front')['text'].startswith('The capital of ')"
front=$(walk_item walk.fix.front text)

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
walk_keys Study End space i n space 1 2 space w o r d s
walk_wait "item('walk.fix.front')['text'] == '$front in 12 words'"
walk_wait "item('walk.fixStatus')['text'] == 'Saved'"
(( $(requests "PATCH /api/v1/notes/") == 1 )) || walk_fail "expected one PATCH after the pause"
walk_wait "item('walk.fix.front') is not None"
walk_screenshot reviewlog-fixed
walk_keys Study Escape
walk_wait "window('Study') is None"

# One answer today, then the log.
walk_click walk.study
walk_wait_window Study
walk_wait "item('walk.reportProblem') is not None"
front=$(walk_item walk.fix.front text)
walk_keys Study space 3
walk_wait "item('walk.fix.front') is not None and item('walk.fix.front')['text'] != '''$front'''"
walk_keys Study Escape
walk_wait "window('Study') is None"
walk_keys Tessalo ctrl+l
walk_wait "item('walk.logHeading') is not None"
walk_wait "item('walk.dayTitle') is not None and item('walk.dayTitle')['text'] == 'Today'"
walk_screenshot reviewlog-today
walk_click walk.filter.Hard
walk_wait "item('walk.dayTitle') is not None and item('walk.dayTitle')['text'] != 'Today'"
walk_click walk.filter.Easy
walk_wait "item('walk.showAll') is not None"
walk_screenshot reviewlog-nothing
walk_click walk.showAll
walk_wait "item('walk.dayTitle') is not None and item('walk.dayTitle')['text'] == 'Today' and item('walk.showAll') is None"
echo "review-log walk: report sent, Escape closes only the sheet, one PATCH for Front, Ctrl+L, Hard, Easy, Show All"
