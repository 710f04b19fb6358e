# The walk harness: sourced by every testing/walks/<name>.sh, which then calls `walk_begin "$0" "$@"`.
# walk_begin runs the script again inside Xvfb (1600x1000x24) and a private session bus with a
# throwaway unlocked keyring, with its own HOME, XDG and temporary folders, the xcb platform and
# the software Qt Quick backend. The applications it starts write TESSALO_WALK_REPORT (the walk
# probe), which the helpers read to find windows and items named "walk.*". Screenshots go to
# build/walks/.
# A new testing/walks/<name>.sh is the ctest entry "walk.<name>" with no CMake edit:
#   . "$(dirname "$0")/lib.sh"
#   walk_begin "$0" "$@"
#   walk_launch "$WALK_BUILD/client/tessalo"      # or tessalo-shots --show --screen S --state T
#   walk_wait_window main                         # a window's word (objectName) or title
#   walk_click walk.decks.add                     # an item by objectName
#   walk_keys "Tessalo" Tab space                 # the window by title, then XTEST keys
#   walk_wait "item('walk.decks.add')['focus']"   # any Python condition over the probe's report
#   walk_screenshot decks-added
set -euo pipefail

WALK_SOURCE=${TESSALO_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
WALK_BUILD=${TESSALO_BUILD_DIR:-$WALK_SOURCE/build}
WALK_SHOTS=$WALK_BUILD/walks
WALK_PIDS=()

# Walks start python for every wait and every check. A version manager's shim in front of the
# interpreter costs up to a second a start on a busy machine, against a tenth for the interpreter
# itself, so the interpreter's own folder goes first on PATH (ctest passes the one the build found).
WALK_PYTHON=${TESSALO_PYTHON:-$(python3 -c 'import sys; print(sys.executable)')}
export TESSALO_PYTHON=$WALK_PYTHON PATH=$(dirname "$WALK_PYTHON"):$PATH

walk_fail() {
  echo "walk: $*" >&2
  [[ -n ${TESSALO_WALK_REPORT:-} && -f $TESSALO_WALK_REPORT ]] && cat "$TESSALO_WALK_REPORT" >&2
  local log
  for log in "${WALK_TMP:-/nonexistent}"/launch-*.log; do
    [[ -f $log ]] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }
  done
  exit 1
}

walk_cleanup() {
  local pid
  for pid in "${WALK_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${WALK_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [[ -n ${WALK_TMP:-} ]] && rm -rf "$WALK_TMP"
}

walk_begin() {
  local script=$1
  shift
  if [[ -z ${TESSALO_WALK_INSIDE:-} ]]; then
    export TESSALO_WALK_INSIDE=1 TESSALO_BUILD_DIR=$WALK_BUILD TESSALO_SOURCE_DIR=$WALK_SOURCE
    exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$script" "$@"
  fi
  WALK_TMP=$(mktemp -d)
  trap walk_cleanup EXIT
  export HOME=$WALK_TMP/home XDG_DATA_HOME=$WALK_TMP/data XDG_CONFIG_HOME=$WALK_TMP/config
  export XDG_CACHE_HOME=$WALK_TMP/cache XDG_RUNTIME_DIR=$WALK_TMP/runtime
  # The programs' temporary files (exports, import copies, scratch homes) are the walk's own too:
  # the system's temporary folder is shared with whatever else runs.
  export TMPDIR=$WALK_TMP/tmp
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" "$WALK_SHOTS"
  chmod 700 "$XDG_RUNTIME_DIR"
  # The keyring daemon stays with the session bus and ends with it.
  eval "$(echo -n walk | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  export QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software TZ=UTC LANG=en_US.UTF-8 LC_ALL=C.UTF-8
  export TESSALO_WALK_REPORT=$WALK_TMP/report.json
}

# Starts a program in the background; it is ended when the walk ends.
walk_launch() {
  "$@" >"$WALK_TMP/launch-$(basename "$1")-$RANDOM.log" 2>&1 &
  WALK_PIDS+=("$!")
}

# Waits up to 10 s for a stand-in to print its "Serving" line into FILE; fails the walk naming WHAT.
walk_wait_serving() {
  local file=$1 what=$2 tries=0
  until grep -q '^Serving' "$file"; do
    (( ++tries > 100 )) && walk_fail "$what did not start: $(cat "$file")"
    sleep 0.1
  done
}

# Starts the stand-in desktop portal on the walk's bus: file choosers are answered with the first
# line of $WALK_PORTAL_ANSWERS (empty: cancelled) and each question is logged, one JSON line, in
# $WALK_PORTAL_LOG. WALK_PORTAL_PID is its process; ending it leaves the application's own dialog.
walk_portal() {
  export WALK_PORTAL_ANSWERS=$WALK_TMP/portal-answers WALK_PORTAL_LOG=$WALK_TMP/portal.log
  : >"$WALK_PORTAL_ANSWERS"
  : >"$WALK_PORTAL_LOG"
  local out=$WALK_TMP/portal.out
  "$WALK_BUILD/client/tessalo-portal-standin" --answers "$WALK_PORTAL_ANSWERS" --log "$WALK_PORTAL_LOG" >"$out" 2>&1 &
  WALK_PORTAL_PID=$!
  WALK_PIDS+=("$WALK_PORTAL_PID")
  walk_wait_serving "$out" "the stand-in portal"
}

# Starts the stand-in web service with the arguments given (e.g. --collection FILE, --log FILE)
# and sets WALK_SERVICE_URL.
walk_standin() {
  local out=$WALK_TMP/standin.out
  "$WALK_BUILD/testing/service/tessalo-standin" "$@" >"$out" 2>&1 &
  WALK_PIDS+=("$!")
  local tries=0
  until WALK_SERVICE_URL=$(sed -n 's/^Serving \([^ ]*\) .*/\1/p' "$out") && [[ -n $WALK_SERVICE_URL ]]; do
    (( ++tries > 100 )) && walk_fail "the stand-in service did not start: $(cat "$out")"
    sleep 0.1
  done
  export WALK_SERVICE_URL
}

# Starts the stand-in with the starter collection for ada@example.com (password "pw"), its requests
# logged in $WALK_TMP/requests.log, and signs this session's keyring in to it through the driver.
# WALK_STANDIN_PID is the service's process.
walk_signed_in() {
  "$WALK_BUILD/client/tessalo-shots" --write-fixture starter --collection "$WALK_TMP/starter.json"
  walk_standin --account ada@example.com pw --collection "$WALK_TMP/starter.json" --log "$WALK_TMP/requests.log"
  WALK_STANDIN_PID=${WALK_PIDS[-1]}
  local out
  out=$(printf '%s\n' "signin $WALK_SERVICE_URL ada@example.com pw" |
    "$WALK_BUILD/client/tessalo-driver" --data "$WALK_TMP/driver" --keyring)
  grep -qx "signed in" <<<"$out" || walk_fail "the driver did not sign in: $out"
}

# Puts a stand-in Secret Service between the programs started from here on and the session's
# keyring, on a session bus of its own: "never" holds every call for ever (a keyring stuck behind an
# unlock prompt that cannot show); a number of milliseconds hands the calls on to the real keyring
# that long after the first one. WALK_KEYRING_LOG is its log ("held ..." and "answered ..." lines);
# WALK_KEYRING_UPSTREAM the session's own bus, to go back to.
walk_keyring_standin() {
  WALK_KEYRING_UPSTREAM=$DBUS_SESSION_BUS_ADDRESS
  WALK_KEYRING_LOG=$WALK_TMP/keyring-standin.log
  local bus=$WALK_TMP/keyring-bus
  dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$bus.address" 4>"$bus.pid" ||
    walk_fail "no bus for the stand-in keyring"
  WALK_PIDS+=("$(head -n1 "$bus.pid")")
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$bus.address")
  export DBUS_SESSION_BUS_ADDRESS WALK_KEYRING_UPSTREAM WALK_KEYRING_LOG
  local answering=()
  [[ $1 == never ]] || answering=(--answer-after "$1" --upstream "$WALK_KEYRING_UPSTREAM")
  "$WALK_BUILD/testing/keyring/tessalo-keyring-standin" "${answering[@]}" >"$WALK_KEYRING_LOG" 2>&1 &
  WALK_PIDS+=("$!")
  walk_wait_serving "$WALK_KEYRING_LOG" "the stand-in keyring"
}

# Fails the walk when the application recorded an event loop run where none may run: before its
# window was up and its store had started, nothing waits on a loop of its own.
walk_no_nested_loops() {
  local diagnostics=$XDG_DATA_HOME/Tessalo/diagnostics.jsonl found
  found=$(grep '"kind":"launch.nested-loop"' "$diagnostics" 2>/dev/null || true)
  [[ -z $found ]] || walk_fail "an event loop ran where none may: $found"
}

# Prints a Python expression over the probe's report: `report` is the parsed JSON, `item(name)` a
# visible item of a visible window, `window(word)` a visible window by word or title, `saved(file)` a report kept by
# walk_save. With --wait, waits (up to $WALK_WAIT_SECONDS, 45 s unless set) until the expression is
# true instead: a loaded machine may take that long to start the application.
walk_query() {
  python3 - "$TESSALO_WALK_REPORT" "$@" <<'PY'
import json, os, sys, time
args = sys.argv[1:]
path, waiting = args[0], args[1] == "--wait"
expression = args[-1]
def saved(file):
    return json.load(open(file))
def evaluate():
    global report
    try:
        report = json.load(open(path))
        return eval(expression)
    except (OSError, ValueError, KeyError, TypeError):
        return None
def item(name):
    for window in report["windows"]:
        if not window["visible"]:
            continue
        for entry in window["items"]:
            if entry["name"] == name and entry["visible"]:
                return entry
    return None
def window(word):
    for entry in report["windows"]:
        if entry["visible"] and (entry["word"] == word or entry["title"] == word):
            return entry
    return None
if waiting:
    deadline = time.monotonic() + float(os.environ.get("WALK_WAIT_SECONDS", "45"))
    while evaluate() is not True:
        if time.monotonic() > deadline:
            sys.exit(1)
        time.sleep(0.05)
    sys.exit(0)
value = evaluate()
if value is None:
    sys.exit(1)
print(value if isinstance(value, str) else json.dumps(value))
PY
}

# Waits until the Python condition over the report holds.
walk_wait() { walk_query --wait "$1" || walk_fail "never held: $1"; }

# Keeps the report as it is now in a file, for a later saved(file) comparison.
walk_save() { cp "$TESSALO_WALK_REPORT" "$1"; }

# Waits for a visible window whose word or title is given.
walk_wait_window() { walk_wait "window('$1') is not None"; }

# An item's field from the report ("checked", "focus", "text", "x", ...).
walk_item() { walk_query "item('$1')['$2']"; }

# Focuses the window by its title, then types keys through XTEST (xdotool key names).
walk_keys() {
  local title=$1
  shift
  local id
  id=$(xdotool search --onlyvisible --name "^$title\$" | head -n1)
  [[ -n $id ]] || walk_fail "no window titled $title"
  xdotool windowfocus --sync "$id"
  xdotool key --delay 60 "$@"
}

# Clicks the middle of the visible item with that objectName, once it has come to rest: an item on
# a page that is still sliding in would be missed.
walk_click() {
  local centre before="" tries=0
  while :; do
    centre=$(walk_query "'%d %d' % (item('$1')['x'] + item('$1')['width'] // 2, item('$1')['y'] + item('$1')['height'] // 2)") ||
      walk_fail "no visible item $1"
    [[ $centre == "$before" ]] && break
    (( ++tries > 50 )) && break
    before=$centre
    sleep 0.15
  done
  # shellcheck disable=SC2086
  xdotool mousemove --sync $centre click 1
}

# Drags with the mouse from the screen point X Y by 60 across and 40 down, then checks that the
# window with that word or title moved by as much.
walk_drag_moves() {
  local word=$1 x=$2 y=$3 before
  before=$(walk_query "'%d %d' % (window('$word')['x'], window('$word')['y'])") || walk_fail "no window $word"
  read -r bx by <<<"$before"
  xdotool mousemove --sync "$x" "$y" mousedown 1
  local step
  for step in 1 2 3 4; do xdotool mousemove --sync $((x + 15 * step)) $((y + 10 * step)); sleep 0.05; done
  xdotool mouseup 1
  WALK_WAIT_SECONDS=5 walk_query --wait "window('$word')['x'] == $((bx + 60)) and window('$word')['y'] == $((by + 40))" ||
    walk_fail "dragging $word's background at $x $y did not move it: $(walk_query "(window('$word')['x'], window('$word')['y'])")"
}

# Saves the whole screen as build/walks/NAME.png.
walk_screenshot() { import -window root "$WALK_SHOTS/$1.png"; }
