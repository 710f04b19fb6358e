# Study speech, signed in: the Spanish cards carry a recording of their word and a pronunciation.
# Pressing the speak button fetches the recording once (one GET), a later press plays it from the
# cache (no GET); the pronunciation line opens its guide, and Escape closes the guide only.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --collection "$WALK_TMP/starter.json"
python3 - "$WALK_TMP" <<'PY'
import json, math, struct, sys, wave
folder = sys.argv[1]
path = folder + "/starter.json"
collection = json.load(open(path))
spanish = next(d["id"] for d in collection["decks"] if d["name"] == "Spanish")
for card in collection["cards"]:
    if card["deck_id"] == spanish:
        card["word_audio"] = {"side": "front", "text": card["front"], "url": "audio/perro.wav"}
        card["pronunciation"] = "el ˈpe.ro"
        card["pronunciation_side"] = "question"
json.dump(collection, open(path, "w"))
with wave.open(folder + "/perro.wav", "wb") as sound:
    sound.setnchannels(1)
    sound.setsampwidth(2)
    sound.setframerate(16000)
    sound.writeframes(b"".join(struct.pack("<h", int(800 * math.sin(i / 8))) for i in range(4800)))
PY
walk_standin --account ada@example.com pw --collection "$WALK_TMP/starter.json" --log "$WALK_TMP/requests.log" \
  --recording perro.wav "$WALK_TMP/perro.wav"
out=$(printf '%s\n' "signin $WALK_SERVICE_URL ada@example.com pw" |
  "$WALK_BUILD/client/tessalo-driver" --data "$WALK_TMP/driver" --keyring)
grep -qx "signed in" <<<"$out" || walk_fail "the driver did not sign in: $out"
gets() { grep -c '^GET /audio/perro.wav' "$WALK_TMP/requests.log" || true; }

walk_launch "$app"
walk_wait "window('main') is not None"
walk_wait "item('walk.tile.Spanish') is not None"
walk_click walk.tile.Spanish
walk_wait "item('walk.study') is not None and item('walk.study')['enabled']"
walk_click walk.study
walk_wait_window Study
walk_wait "item('walk.study.speak') is not None"

walk_click walk.study.speak
for _ in $(seq 50); do (( $(gets) == 1 )) && break; sleep 0.1; done
(( $(gets) == 1 )) || walk_fail "the first press fetched the recording $(gets) times"
sleep 1  # the recording plays and settles
walk_click walk.study.speak
sleep 1
(( $(gets) == 1 )) || walk_fail "the second press fetched the recording again"

walk_click walk.study.pronunciation
walk_wait "item('walk.study.guide.done') is not None"
walk_screenshot speech-guide
walk_keys Study Escape
walk_wait "item('walk.study.guide.done') is None"
sleep 0.5
walk_wait "window('Study') is not None and item('walk.study.speak') is not None"
walk_screenshot speech-guide-closed
echo "speech walk: one GET for the recording, none on the second press; the guide opens and Escape closes only it"
