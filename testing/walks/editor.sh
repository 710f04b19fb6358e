# The card editor with the pointer: a picture card from a picture pasted with xclip, two boxes
# dragged with xdotool, saved: the file holds two picture cards and "Media" holds
# the picture under its SHA-256.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"
. "$(dirname "$0")/editor-steps.bash"

title="New Card"
export TESSALO_SHOTS_KEEP=1
picture=$WALK_TMP/picture.png
convert -size 300x200 xc:skyblue -fill seagreen -draw "rectangle 0,120 300,200" "$picture"
xclip -selection clipboard -t image/png -i "$picture"

walk_launch "$WALK_BUILD/client/tessalo-shots" --show --screen editor --state chooser
walk_wait_window "$title"
walk_wait "item('walk.pastePicture') is not None"
walk_click walk.pastePicture
walk_wait "item('walk.canvas') is not None"

drag_box 10 10 40 40
drag_box 60 50 90 80
walk_screenshot editor-two-boxes
walk_click walk.cardSave

collection=$(find "$TMPDIR" -name collection.json | head -n1)
[[ -n $collection ]] || walk_fail "no collection.json was written"
picture_cards() {
  python3 -c "import json,sys; print(sum(1 for c in json.load(open(sys.argv[1]))['cards'] if c.get('note_type') == 'image_occlusion' and c.get('media_id') == sys.argv[2]))" "$collection" "$1"
}
digest=$(sha256sum "$picture" | cut -d' ' -f1)
for _ in $(seq 50); do
  [[ $(picture_cards "$digest") == 2 ]] && break
  sleep 0.2
done
[[ $(picture_cards "$digest") == 2 ]] || walk_fail "expected two picture cards of the pasted picture"
[[ -f $(dirname "$collection")/Media/$digest ]] || walk_fail "Media does not hold the picture by its SHA-256"
echo "editor walk: a pasted picture, two dragged boxes, saved as two picture cards"
