# The kit gallery in a real window: a click flips the first switch; Tab moves the focus to the
# next switch and Space flips that one.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

title="tessalo-shots: kit-gallery"
walk_launch "$WALK_BUILD/client/tessalo-shots" --show --screen kit --state gallery
walk_wait_window "$title"
walk_wait "item('walk.switch') is not None"
was=$(walk_item walk.switch checked)
walk_click walk.switch
walk_wait "item('walk.switch')['checked'] != $([[ $was == true ]] && echo True || echo False)"
on=$(walk_item walk.switch checked)
walk_screenshot kit-switch-clicked
next=$(walk_item walk.switch.next checked)
walk_keys "$title" Tab space
walk_wait "item('walk.switch.next')['checked'] != $([[ $next == true ]] && echo True || echo False)"
walk_wait "item('walk.switch.next')['focus']"
[[ $(walk_item walk.switch checked) == "$on" ]] || walk_fail "Space changed the clicked switch"
[[ $(walk_item walk.switch focus) == false ]] || walk_fail "Tab left the focus on the switch"
walk_screenshot kit-tab-space
echo "kit walk: the switch followed the click, Tab and Space"
