# The kit gallery in a real window: a click on the switch turns it on; Tab and Space then change
# what the probe reports.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

title="tessalo-shots: kit-gallery"
walk_launch "$WALK_BUILD/client/tessalo-shots" --show --screen kit
walk_wait_window "$title"
walk_wait "item('walk.switch') is not None"
was=$(walk_item walk.switch checked)
walk_click walk.switch
walk_wait "item('walk.switch')['checked'] != $([[ $was == true ]] && echo True || echo False)"
walk_screenshot kit-switch-on
walk_save "$WALK_TMP/before.json"
walk_keys "$title" Tab space
walk_wait "report != saved('$WALK_TMP/before.json')"
walk_screenshot kit-tab-space
echo "kit walk: the switch followed the click, Tab and Space"
