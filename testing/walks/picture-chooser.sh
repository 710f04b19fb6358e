# The picture card's Choose File with the desktop's own chooser (the stand-in portal on the walk's
# bus): it is asked to open one picture, modal to the editor's window, starting in the home folder
# (no Pictures folder here) with the picture filter first; its answer becomes the card's picture.
# Cancelled, nothing changes.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

picture=$WALK_TMP/chosen-picture.png
convert -size 300x200 xc:skyblue -fill seagreen -draw "rectangle 0,120 300,200" "$picture"

walk_portal
walk_launch "$WALK_BUILD/client/tessalo-shots" --show --screen editor --state chooser
walk_wait_window "New Card"
walk_wait "item('walk.chooseFile') is not None"

# Cancelled: the chooser stays.
walk_click walk.chooseFile
tries=0
until [[ -s $WALK_PORTAL_LOG ]]; do
  (( ++tries > 100 )) && walk_fail "the portal was not asked"
  sleep 0.1
done
sleep 0.5
walk_wait "item('walk.chooseFile') is not None and item('walk.canvas') is None"

echo "$picture" >"$WALK_PORTAL_ANSWERS"
walk_click walk.chooseFile
walk_wait "item('walk.canvas') is not None"
walk_screenshot picture-chosen-by-portal

python3 - "$WALK_PORTAL_LOG" "$HOME" <<'PY' || walk_fail "the portal was asked wrongly: $(cat "$WALK_PORTAL_LOG")"
import json, sys
questions = [json.loads(line) for line in open(sys.argv[1]).read().splitlines()]
assert len(questions) == 2, questions
for question in questions:
    assert question["method"] == "OpenFile", question
    assert question["title"] == "Choose a Picture", question
    assert question["current_folder"] == sys.argv[2], question
    assert question["parent"].startswith("x11:"), question
    assert question["filters"][0].startswith("Pictures: *.png *.jpg"), question
    assert question["filters"][-1] == "All files: *", question
PY
echo "picture-chooser walk: the desktop's chooser asked twice, cancelled once, its picture taken the second time"
