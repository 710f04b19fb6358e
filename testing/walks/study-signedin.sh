# A signed-in study session: two cards of the Capitals deck answered by keyboard, then Escape;
# leaving the screen sends the answers, so the stand-in's log shows POST api/v1/sync and another
# device signed in to the account then sees them.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --collection "$WALK_TMP/starter.json"
walk_standin --account ada@example.com pw --collection "$WALK_TMP/starter.json" --log "$WALK_TMP/requests.log"
driver() { "$WALK_BUILD/client/tessalo-driver" --data "$WALK_TMP/$1" --keyring; }
out=$(echo "signin $WALK_SERVICE_URL ada@example.com pw" | driver driver)
grep -qx "signed in" <<<"$out" || walk_fail "the driver did not sign in: $out"
answers_seen() { printf 'load\nstatus\n' | driver reader | sed -n 's/^answers: //p'; }
seen=$(answers_seen)

walk_launch "$WALK_BUILD/client/tessalo"
walk_wait_window main
walk_wait "item('walk.tile.Capitals') is not None"
walk_click walk.tile.Capitals
walk_wait "item('walk.study') is not None"
walk_click walk.study
walk_wait_window Study

until_state() { walk_wait "item('walk.studyState')['text'] == '$1'"; }
for done in 0 1; do
  until_state "card/hidden/$done"
  walk_keys Study space
  until_state "card/shown/$done"
  walk_keys Study 3
done
until_state card/hidden/2
syncs() { grep -c '^POST /api/v1/sync' "$WALK_TMP/requests.log" || true; }
before=$(syncs)
walk_keys Study Escape
walk_wait "window('Study') is None"
for _ in $(seq 50); do (( $(syncs) > before )) && break; sleep 0.1; done
(( $(syncs) > before )) || walk_fail "leaving the study screen sent no sync"
for _ in $(seq 50); do (( $(answers_seen) == seen + 2 )) && break; sleep 0.1; done
(( $(answers_seen) == seen + 2 )) || walk_fail "the service holds $(answers_seen) answers, not $((seen + 2))"
walk_screenshot study-signedin-decks
echo "signed-in study walk: two answers, Escape, POST /api/v1/sync carried them to the service"
