# Signed in at the stand-in service, a package is imported through the sheet: the file picker
# takes a typed path, the preview names what the package holds, Import uploads it under its own
# name, the sheet polls the import every 2 seconds until it is done, the collection is fetched
# again and the new deck is in the list. No import copy is left in the temporary folder.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

mkdir -p "$WALK_TMP/chosen"
cp "$WALK_SOURCE/core/tests/data/anki/legacy.apkg" "$WALK_TMP/chosen/small.apkg"
log=$WALK_TMP/requests.log
"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --collection "$WALK_TMP/starter.json"
walk_standin --account ada@example.com pw --collection "$WALK_TMP/starter.json" --log "$log" --times "$WALK_TMP/times" \
  --import-deck "Spanish Homes"
out=$(printf '%s\n' "signin $WALK_SERVICE_URL ada@example.com pw" |
  "$WALK_BUILD/client/tessalo-driver" --data "$WALK_TMP/driver" --keyring)
grep -qx "signed in" <<<"$out" || walk_fail "the driver did not sign in: $out"

walk_launch "$WALK_BUILD/client/tessalo"
walk_wait "item('walk.content')['text'] == 'deckList' and item('walk.import') is not None"
walk_click walk.import
walk_wait_window "Import from Anki"
walk_wait "item('walk.importChoose') is not None"
walk_screenshot import-ready
walk_click walk.importChoose
sleep 1
# The picker's path field (Ctrl+L) takes the file's whole path.
walk_keys "Import from Anki" ctrl+l
xdotool type --delay 20 "$WALK_TMP/chosen/small.apkg"
xdotool key Return
walk_wait "item('walk.importSend') is not None and item('walk.importSend')['enabled']"
walk_screenshot import-previewed

walk_click walk.importSend
walk_wait "item('walk.importAnother') is not None"
walk_screenshot import-finished

grep -q "^POST /api/v1/imports" "$log" || walk_fail "no upload was sent"
python3 - "$log" "$WALK_TMP/times" <<'PY' || walk_fail "the requests were not as expected: $(cat "$WALK_TMP/times")"
import sys
lines = [line.split()[:2] for line in open(sys.argv[1])]
upload = lines.index(["POST", "/api/v1/imports"])
polls = [i for i, line in enumerate(lines) if line[0] == "GET" and line[1].startswith("/api/v1/imports/")]
fetch = [i for i, line in enumerate(lines) if line == ["GET", "/api/v1/collection"] and i > upload]
assert len(polls) == 2 and polls[0] > upload, polls
assert fetch and fetch[0] > polls[-1], fetch
# The polls' arrival times at the service: a loaded machine only makes them later.
times = [float(when) for when, method, target, *_ in (line.split() for line in open(sys.argv[2]))
         if method == "GET" and target.startswith("/api/v1/imports/")]
gaps = [b - a for a, b in zip(times, times[1:])]
assert all(gap > 1.7 for gap in gaps), gaps
PY
grep -qx "POST /api/v1/imports small.apkg" "$log" || walk_fail "the upload did not carry the chosen name: $(cat "$log")"

walk_click walk.importDone
walk_wait "item('walk.tile.Spanish Homes') is not None"
walk_screenshot import-deck-arrived
left=$(find "$TMPDIR" -name 'tessalo-import-*' | head -n1)
[[ -z $left ]] || walk_fail "an import copy was left: $left"
echo "import walk: chosen, previewed, sent, polled every 2 s, reloaded, the new deck listed"
