# A study session by keyboard on a collection kept on this computer: the picture deck opened from
# its page, Space then 1 for the first card, "3" held for a second answering once, Space then 3
# for the rest, Space through the between-rounds screen, the missed card again, then Escape.
# The collection file then holds exactly the ratings given.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

collection=$XDG_DATA_HOME/Tessalo/collection.json
"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --data "$XDG_DATA_HOME/Tessalo"
ratings() {
  python3 -c 'import json,sys; print(" ".join(str(r["rating"]) for r in json.load(open(sys.argv[1]))["reviews"]))' "$collection"
}
before=$(ratings)

walk_launch "$WALK_BUILD/client/tessalo"
walk_wait_window main
walk_wait "item('walk.tile.Landscape') is not None"
walk_click walk.tile.Landscape
walk_wait "item('walk.study') is not None"
walk_click walk.study
walk_wait_window Study

# The session's state as "display/hidden-or-shown/answers given".
state() { walk_item walk.studyState text; }
until_state() { walk_wait "item('walk.studyState')['text'] in '$*'.split()"; }
given=()
rate() {
  until_state "card/hidden/${#given[@]}"
  walk_keys Study space
  until_state "card/shown/${#given[@]}"
  walk_keys Study "$1"
  given+=("$1")
}

rate 1
until_state card/hidden/1
walk_keys Study space
until_state card/shown/1
xdotool keydown 3
sleep 1
xdotool keyup 3
given+=(3)
until_state card/hidden/2 between/hidden/2
sleep 0.3
[[ $(state) == card/hidden/2 ]] || walk_fail "holding 3 gave $(state), not one answer"
walk_screenshot study-card

while [[ $(state) == card/* ]]; do
  rate 3
  until_state "card/hidden/${#given[@]}" "between/hidden/${#given[@]}"
done
walk_screenshot study-between
walk_keys Study space
rate 3
until_state "end/hidden/${#given[@]}"
walk_screenshot study-end
walk_keys Study Escape
walk_wait "window('Study') is None"

# The writer thread may still be at the file.
for _ in $(seq 50); do [[ $(ratings) == "$before ${given[*]}" ]] && break; sleep 0.1; done
after=$(ratings)
[[ $after == "$before ${given[*]}" ]] || walk_fail "the file's new ratings are '${after#"$before"}', not '${given[*]}'"
echo "study walk: ${#given[@]} answers (${given[*]}) through round 2, each once in collection.json"
