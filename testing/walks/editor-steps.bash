# Steps of the card editor walks, sourced after walk_begin with `collection` set to the
# collection.json they read.

# Prints what a Python expression over the collection (`cards`, `deck(name)`) gives.
cards_query() {
  python3 - "$collection" "$1" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
cards = data["cards"]
def deck(name):
    return next(d["id"] for d in data["decks"] if d["name"] == name)
print(eval(sys.argv[2]))
PY
}
# Waits until the expression over the collection is True: the writer thread may still be at it.
until_file() {
  sleep 0.3
  for _ in $(seq 30); do
    [[ $(cards_query "$1" 2>/dev/null) == True ]] && return 0
    sleep 0.1
  done
  walk_fail "collection.json never held: $1"
}
# Clicks the middle of an item, then types the text into it.
type_into() {
  walk_click "$1"
  sleep 0.2
  xdotool type --delay 20 "$2"
}
# Opens a row of the deck page's card list in the editor and waits for its window.
edit_row() {
  walk_click "walk.card.$1"
  walk_wait_window "Edit Card"
}
# Scrolls the editor's form to its end (the sheet may be smaller than the form), then clicks an item.
click_below() {
  # shellcheck disable=SC2046
  xdotool mousemove --sync $(walk_query "'%d %d' % (window('Edit Card')['x'] + window('Edit Card')['width'] // 2, window('Edit Card')['y'] + window('Edit Card')['height'] * 3 // 4)")
  xdotool click --repeat 15 --delay 30 5
  sleep 0.4
  walk_click "$1"
}
save() {
  walk_click walk.cardSave
  walk_wait "window('$1') is None"
}
# The canvas's x, y, width and height on the screen.
canvas_geometry() {
  walk_query "'%d %d %d %d' % (item('walk.canvas')['x'], item('walk.canvas')['y'], item('walk.canvas')['width'], item('walk.canvas')['height'])"
}
# A click on the canvas at fractions (in hundredths) of its size.
click_canvas() {
  local x y w h
  read -r x y w h <<<"$(canvas_geometry)"
  xdotool mousemove --sync $((x + w * $1 / 100)) $((y + h * $2 / 100)) click 1
}
# A drag across the canvas from and to fractions (in hundredths) of its size.
drag_box() {
  local x y w h
  read -r x y w h <<<"$(canvas_geometry)"
  xdotool mousemove --sync $((x + w * $1 / 100)) $((y + h * $2 / 100)) mousedown 1
  for step in 1 2 3 4 5; do
    xdotool mousemove --sync $((x + w * ($1 + ($3 - $1) * step / 5) / 100)) $((y + h * ($2 + ($4 - $2) * step / 5) / 100))
    sleep 0.05
  done
  xdotool mouseup 1
  sleep 0.2
}
