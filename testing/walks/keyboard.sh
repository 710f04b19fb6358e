# The study job by keyboard alone, on a collection kept on this computer, with no click: the deck
# list starts on its first deck, with no ring until a key moves the focus; Tab and Shift+Tab go
# round the deck list and the deck page in reading order, each stop showing its focus ring; Down and
# Return open a deck, Space studies it, Space and 3 answer, Escape ends; Add Card takes typing, Tab
# to the answer and Ctrl+Return. (Settings by keyboard: keyboard-settings.sh.) A screenshot of every
# step lands in build/walks/keyboard-*.png.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

collection=$XDG_DATA_HOME/Tessalo/collection.json
. "$(dirname "$0")/keyboard-steps.bash"

launch_on_decks

# The decks in the order shown; the keyboard starts on the first.
decks=()
mapfile -t decks < <(walk_query "'\n'.join(e['name'] for e in sorted((e for w in report['windows'] if w['word'] == 'main' for e in w['items'] if e['name'].startswith('walk.tile.') and e['visible']), key=lambda e: e['y']))")
(( ${#decks[@]} >= 3 )) || walk_fail "the deck list shows ${#decks[@]} decks"
at_focus main "${decks[0]}" bare

# Around the deck list: the footer's link, the masthead, the list head, back to the first deck.
deck_list=(walk.reviewLog walk.settingsButton walk.accountButton walk.import walk.newDeck "${decks[0]}")
tab_through Tessalo main Tab "${deck_list[@]}"
# And back the other way.
mapfile -t back < <(reversed "${deck_list[@]}")
tab_through Tessalo main shift+Tab "${back[@]:1}" "${decks[0]}"

# Down to the picture deck, then Return opens it.
tab_through Tessalo main Down "${decks[1]}"
tab_through Tessalo main Up "${decks[0]}"
for ((i = 1; i < ${#decks[@]}; i++)); do
  tab_through Tessalo main Down "${decks[i]}"
  [[ ${decks[i]} == walk.tile.Landscape ]] && break
done
[[ $(focus_of main) == walk.tile.Landscape ]] || walk_fail "Down never reached the Landscape deck"
walk_keys Tessalo Return
walk_wait "item('walk.deckHeading') is not None and item('walk.deckHeading')['text'] == 'Landscape'"

# The deck page starts on Study; Tab goes round Add Card, the review log, the cards, the bar.
at_focus main walk.study
deck_page=(walk.addCard walk.deckReviewLog walk.card.0 walk.back walk.more walk.study)
tab_through Tessalo main Tab "${deck_page[@]}"
mapfile -t back < <(reversed "${deck_page[@]}")
tab_through Tessalo main shift+Tab "${back[@]:1}" walk.study

# Study: Space on Study opens the session; Space shows each answer and 3 rates it.
walk_keys Tessalo space
walk_wait_window Study
state() { walk_item walk.studyState text; }
answered=0
walk_wait "item('walk.studyState')['text'].startswith('card/hidden/')"
while [[ $(state) == card/* ]]; do
  walk_wait "item('walk.studyState')['text'] == 'card/hidden/$answered'"
  walk_keys Study space
  walk_wait "item('walk.studyState')['text'] == 'card/shown/$answered'"
  walk_keys Study 3
  answered=$((answered + 1))
  walk_wait "item('walk.studyState')['text'] in ('card/hidden/$answered', 'end/hidden/$answered')"
done
step=$((step + 1))
shot "$(printf '%02d-study-end' "$step")"
walk_keys Study Escape
walk_wait "window('Study') is None"

# Back on the page with nothing left to study: the keyboard is on Add Card.
at_focus main walk.addCard
walk_keys Tessalo space
walk_wait_window "New Card"
at_focus "New Card" walk.question.area none
xdotool type --delay 20 "Typed without a pointer"
walk_keys "New Card" Tab
at_focus "New Card" walk.answer.area none
xdotool type --delay 20 "Saved by keys"
step=$((step + 1))
shot "$(printf '%02d-new-card' "$step")"
walk_keys "New Card" ctrl+Return
walk_wait "window('New Card') is None"
saved=
for _ in $(seq 30); do
  saved=$(python3 -c 'import json,sys; print(any(c.get("front") == "Typed without a pointer" and c.get("back") == "Saved by keys" for c in json.load(open(sys.argv[1]))["cards"]))' "$collection")
  [[ $saved == True ]] && break
  sleep 0.1
done
[[ $saved == True ]] || walk_fail "collection.json has no card typed by keys"
at_focus main walk.addCard

echo "keyboard walk: $step steps without the pointer, $answered answers, one card saved"
