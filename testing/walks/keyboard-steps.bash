# Steps of the keyboard walks, sourced after walk_begin: each step presses keys in a window and
# checks where the focus went and that its ring shows, then keeps a screenshot.
export WALK_WAIT_SECONDS=${WALK_WAIT_SECONDS:-20}
# Nothing reaches the application through the pointer: it sits in a corner of the screen.
xdotool mousemove --sync 1599 999

shot_prefix=${shot_prefix:-keyboard}
# Launches the application on the "starter" collection, kept on this computer, and waits for its
# deck list.
launch_on_decks() {
  "$WALK_BUILD/client/tessalo-shots" --write-fixture starter --data "$XDG_DATA_HOME/Tessalo" >/dev/null
  walk_launch "$WALK_BUILD/client/tessalo"
  walk_wait_window main
  walk_wait "item('walk.content')['text'] == 'deckList'"
}

step=0
# Reversed: the names given, last first.
reversed() { local i; for ((i = $# ; i >= 1; i--)); do echo "${!i}"; done; }

# The focus of the window with that word or title, as the probe names it.
focus_of() { walk_query "window('$1')['focusName']"; }

# Waits until the focus of window WORD is on NAME with exactly one focus ring on show, around it
# (the third word "bare": with no ring on show, as before the keyboard is used; "none": rings not
# looked at); then takes the step's screenshot.
at_focus() {
  local word=$1 name=$2 rings=${3:-ring} held
  held="window('$word') is not None and window('$word')['focusName'] == '$name'"
  # A ring is around the focused control when the middle of one lies inside the other.
  local ringed="(lambda w: len(w['rings']) == 1 and (lambda f, r: any(
      a['x'] <= b['x'] + b['width'] / 2 <= a['x'] + a['width'] and a['y'] <= b['y'] + b['height'] / 2 <= a['y'] + a['height']
      for a, b in ((f, r), (r, f))))(w['focusRect'], w['rings'][0]))(window('$word'))"
  local bare="window('$word')['rings'] == []"
  [[ $rings == ring ]] || ringed=True
  [[ $rings == bare ]] && ringed=$bare
  if ! walk_query --wait "$held and $ringed"; then
    [[ $(walk_query "$held" || true) == true ]] &&
      walk_fail "step $step: $name has the focus but $([[ $rings == bare ]] && echo "a ring shows" || echo "not one ring around it"): $(walk_query "window('$word')['rings']")"
    walk_fail "step $step: the focus is on '$(focus_of "$word")', not on '$name'"
  fi
  if [[ $rings == bare ]]; then
    # And none comes late: the probe writes ten times a second.
    sleep 0.5
    [[ $(walk_query "$bare") == true ]] || walk_fail "step $step: a ring came on $name: $(walk_query "window('$word')['rings']")"
  fi
  step=$((step + 1))
  shot "$(printf '%02d-%s' "$step" "${name//[^A-Za-z0-9.]/_}")"
}

# The screen as it is now, as build/walks/<prefix>-NAME.png.
shot() { walk_screenshot "$shot_prefix-$1"; }

# Presses Tab (or the key given) once per name, in the window titled TITLE (word WORD), checking
# each stop in turn.
tab_through() {
  local title=$1 word=$2 key=$3
  shift 3
  local name
  for name in "$@"; do
    walk_keys "$title" "$key"
    at_focus "$word" "$name"
  done
}

