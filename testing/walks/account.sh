# The account screens: on a fresh data folder the welcome screen shows; "Create Account" and
# Return three times in the password field make one account with one sign-up start and show
# the deck list; the deck list's account button brings up Settings at the Account pane with the
# new e-mail, and "Sign Out…" › "Sign Out" leaves the signed-out card. Then, on another fresh
# folder, "Use without an account" shows the deck list, and so does the next launch.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
log=$WALK_TMP/requests.log
walk_standin --log "$log"
export TESSALO_SERVICE_ADDRESS=${WALK_SERVICE_URL#http://}
posts() { grep -c "^$1 /api/v1/sign_up" "$log" || true; }

start() {
  "$app" >"$WALK_TMP/app-$RANDOM.log" 2>&1 &
  WALK_PIDS+=("$!")
  app_pid=$!
  walk_wait "window('main') is not None"
}
quit() {
  walk_keys Tessalo ctrl+q
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
}

start
walk_wait "item('walk.content')['text'] == 'welcome'"
walk_screenshot account-welcome
walk_click walk.welcomeCreate
walk_wait_window "Create Account"
walk_wait "item('walk.accountEmail') is not None and item('walk.accountEmail')['focus']"
walk_keys "Create Account" n e w at e x a m p l e period c o m Return
walk_wait "item('walk.accountPassword') is not None"
walk_keys "Create Account" l o n g space e n o u g h
walk_screenshot account-create-filled
walk_keys "Create Account" Return Return Return
walk_wait "item('walk.content')['text'] == 'deckList'"
walk_wait "window('Create Account') is None"
(( $(posts GET) == 1 )) || walk_fail "expected one sign-up start, the log has $(posts GET)"
(( $(posts POST) == 1 )) || walk_fail "expected one sign-up, the log has $(posts POST)"
walk_screenshot account-created

walk_click walk.accountButton
walk_wait "item('walk.content')['text'] == 'settings'"
walk_wait "item('walk.accountAddress') is not None and item('walk.accountAddress')['text'] == 'new@example.com'"
walk_screenshot account-settings
walk_click walk.accountSignOut
walk_wait "item('walk.signOutConfirm') is not None"
walk_click walk.signOutConfirm
walk_wait "item('walk.signOutConfirm') is None"
walk_wait "item('walk.accountSignedOut') is not None"
walk_screenshot account-signed-out
quit

rm -rf "$XDG_DATA_HOME/Tessalo" "$XDG_CONFIG_HOME"/*
start
walk_wait "item('walk.content')['text'] == 'welcome'"
walk_click walk.welcomeLocal
walk_wait "item('walk.content')['text'] == 'deckList'"
quit
start
walk_wait "item('walk.content')['text'] == 'deckList'"
echo "account walk: created an account with one start, Settings shows it; staying local survives a restart"
