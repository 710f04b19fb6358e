# The card editor from a deck page, with the pointer and the keyboard, on a collection kept on this
# computer: a basic card and a cloze card with c1 and c3 in a new deck; the basic card reopened,
# changed, then deleted through its confirmation. collection.json is read after each save.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

collection=$XDG_DATA_HOME/Tessalo/collection.json
"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --data "$XDG_DATA_HOME/Tessalo"

. "$(dirname "$0")/editor-steps.bash"

walk_launch "$WALK_BUILD/client/tessalo"
walk_wait_window main
walk_wait "item('walk.newDeck') is not None"
walk_click walk.newDeck
walk_wait_window "New Deck"
walk_wait "item('walk.deckName') is not None and item('walk.deckName')['focus']"
walk_keys "New Deck" W a l k Return
walk_wait "item('walk.tile.Walk') is not None"
# The new deck's tile is last, below the window's edge: scroll the list down to it.
# shellcheck disable=SC2046
xdotool mousemove --sync $(walk_query "'%d %d' % (item('walk.tile.Capitals')['x'] + 20, item('walk.tile.Capitals')['y'] + 20)")
xdotool click --repeat 10 --delay 30 5
sleep 0.5
walk_click walk.tile.Walk
walk_wait "item('walk.addCard') is not None"

# A basic card.
walk_click walk.addCard
walk_wait_window "New Card"
walk_wait "item('walk.question') is not None"
type_into walk.question "The capital of Iceland"
type_into walk.answer "Reykjavik"
save "New Card"
until_file "[(c['front'], c['back']) for c in cards if c['deck_id'] == deck('Walk')] == [('The capital of Iceland', 'Reykjavik')]"

# A cloze card with deletions 1 and 3: two cards of one text.
walk_click walk.addCard
walk_wait_window "New Card"
walk_wait "item('walk.cardType') is not None"
walk_click walk.cardType
walk_wait "item('walk.clozeText') is not None"
type_into walk.clozeText "{{c1::Oslo}} lies north of {{c3::Rome}}."
walk_screenshot editor-cards-cloze
save "New Card"
cloze="[c for c in cards if c['deck_id'] == deck('Walk') and c['note_type'] == 'cloze']"
until_file "sorted(c['ordinal'] for c in $cloze) == [1, 3] and {c.get('text') for c in $cloze} == {'{{c1::Oslo}} lies north of {{c3::Rome}}.'}"

# Reopen the basic card, change its answer.
basic_id=$(cards_query "next(c['id'] for c in cards if c['deck_id'] == deck('Walk') and c['note_type'] == 'basic')")
# The basic card's row is the last of the three, whether the list runs by text or newest first.
row=2
edit_row $row
walk_wait "item('walk.answer') is not None"
walk_click walk.answer
xdotool key ctrl+a
xdotool type --delay 20 "Reykjavik, by the sea"
save "Edit Card"
until_file "next(c['back'] for c in cards if c['id'] == '$basic_id') == 'Reykjavik, by the sea'"

# Delete it: Delete Card, then the confirmation's own Delete button.
edit_row $row
walk_wait "item('walk.deleteCard') is not None"
click_below walk.deleteCard
walk_wait "item('walk.confirmDeleteCard') is not None"
walk_screenshot editor-cards-delete
walk_click walk.confirmDeleteCard
walk_wait "window('Edit Card') is None"
until_file "'$basic_id' not in [c['id'] for c in cards] and len([c for c in cards if c['deck_id'] == deck('Walk')]) == 2"
echo "editor-cards walk: a basic and a cloze card made, the basic one changed, then deleted"
