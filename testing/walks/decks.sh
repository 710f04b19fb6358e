# The deck browser by keyboard alone, on a collection kept on this computer: New Deck, a name and
# Return; open it; rename it; Delete then Escape keeps it; Delete confirmed removes it from the
# list and from collection.json.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

title="tessalo-shots: decks-list-empty"
# The tool keeps its collection in a temporary folder, which is the walk's own.
walk_launch "$WALK_BUILD/client/tessalo-shots" --show --screen decks --state list-empty
walk_wait_window "$title"
walk_wait "item('walk.newDeck') is not None"

# Presses Tab (or the key given) in the window titled $win until the named item has the keyboard
# focus. Sheets and alerts are windows of their own, with their own titles.
win=$title
focus_on() {
  local name=$1 key=${2:-Tab} tries=0
  until [[ $(walk_query "item('$name') is not None and item('$name')['focus']" || true) == true ]]; do
    (( ++tries > 16 )) && walk_fail "$key never reached $name"
    walk_keys "$win" "$key"
    sleep 0.15
  done
}

focus_on walk.newDeck
walk_keys "$title" space
walk_wait "item('walk.deckName') is not None and item('walk.deckName')['focus']"
walk_wait_window "New Deck"
walk_keys "New Deck" L a t i n Return
walk_wait "item('walk.tile.Latin') is not None"
walk_screenshot decks-new-deck

focus_on walk.deckTiles
walk_keys "$title" Return
walk_wait "item('walk.deckHeading') is not None and item('walk.deckHeading')['text'] == 'Latin'"

# Rename through More, Edit Deck.
open_menu_entry() {
  win=$title
  focus_on walk.more
  walk_keys "$title" space
  focus_on "$1" Down
  walk_keys "$title" Return
}
open_menu_entry walk.editDeck
walk_wait_window "Edit Deck"
win="Edit Deck"
focus_on walk.deckName
walk_keys "$win" ctrl+a L a t i n space I I Return
walk_wait "item('walk.deckHeading')['text'] == 'Latin II'"
walk_screenshot decks-renamed

# Delete, then Escape: the dialog opens on Keep It and the deck stays.
open_menu_entry walk.deleteDeck
walk_wait "item('walk.keepIt') is not None and item('walk.keepIt')['focus']"
walk_screenshot decks-delete-dialog
# The alert's title ends in a question mark, which xdotool reads as a pattern.
alert='Delete Latin II\?'
walk_keys "$alert" Escape
walk_wait "item('walk.keepIt') is None"
[[ $(walk_item walk.deckHeading text) == "Latin II" ]] || walk_fail "Escape did not keep the deck"

# Delete confirmed: back on the list without it, and the file no longer names it.
open_menu_entry walk.deleteDeck
win=$alert
focus_on walk.confirmDelete
walk_keys "$alert" Return
walk_wait "item('walk.newDeck') is not None and item('walk.tile.Latin II') is None"
collection=$(find "$TMPDIR" -name collection.json | head -n1)
[[ -n $collection ]] || walk_fail "no collection.json was written"
grep -q "Latin" "$collection" && walk_fail "collection.json still holds the deleted deck"
walk_screenshot decks-deleted
echo "decks walk: made, opened, renamed, kept on Escape and deleted by keyboard"
