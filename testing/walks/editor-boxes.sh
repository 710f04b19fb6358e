# The picture-box editor from a deck page, on a collection kept on this computer: the landscape
# picture note reopened, its third box deleted and saved (its card suspended), then a box drawn
# again and saved (the same card back, not suspended). collection.json is read after each save.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

collection=$XDG_DATA_HOME/Tessalo/collection.json
"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --data "$XDG_DATA_HOME/Tessalo"

. "$(dirname "$0")/editor-steps.bash"

walk_launch "$WALK_BUILD/client/tessalo"
walk_wait_window main
walk_wait "item('walk.tile.Landscape') is not None"
walk_click walk.tile.Landscape
walk_wait "item('walk.card.0') is not None"
edit_row 0
walk_wait "item('walk.canvas') is not None"
sleep 0.3
click_canvas 72 88
walk_wait "item('walk.deleteBox') is not None and item('walk.deleteBox')['enabled']"
click_below walk.deleteBox
walk_screenshot editor-boxes-deleted
save "Edit Card"
third="[c for c in cards if c['deck_id'] == deck('Landscape') and c['ordinal'] == 3]"
third_id=$(cards_query "$third[0]['id']")
until_file "$third[0].get('suspended') is True and len($third[0]['shapes']) == 2"

edit_row 0
walk_wait "item('walk.canvas') is not None"
sleep 0.3
drag_box 20 10 40 30
save "Edit Card"
until_file "[c['id'] for c in $third] == ['$third_id'] and not $third[0].get('suspended') and len($third[0]['shapes']) == 3"
echo "editor-boxes walk: the third box deleted suspends its card, a box drawn again brings the same card back"
