# Installing an update from the About pane, in the test flavour (a build whose application id ends
# ".updatetest", the only one that takes its feed and key from the environment): Check Now, the
# card's Install, the notes and Install in the update window, download and unpacking, then the
# relaunch from versions/<new>/bin/tessalo, which reopens Settings at About. The update window moves by
# its background. A newer version whose
# archive is wrongly signed then fails in the window and the running version stays.
# The flavour is one more program of the usual build, client/tessalo-updatetest; without it the
# walk is skipped.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

flavour=$WALK_BUILD/client/tessalo-updatetest
if [[ ! -x $flavour ]]; then
  echo "update-install walk: skipped, no test-flavour program at $flavour"
  exit 77
fi
sign=$WALK_BUILD/testing/update/tessalo-update-sign
running=$("$flavour" --version | awk '{print $2}')
root=$WALK_TMP/root
updates=$WALK_TMP/updates
arch=$(uname -m)

mkdir -p "$root/versions/$running/bin" "$updates"
cp "$flavour" "$root/versions/$running/bin/tessalo"
ln -s "versions/$running" "$root/current"
key=$("$sign" key "$WALK_TMP/key")

# An archive of the same program without its debugging data (a quicker download, unpacking and
# flush to disk), offered as VERSION.
package() {
  local stage=$WALK_TMP/stage-$1
  mkdir -p "$stage/bin"
  strip -o "$stage/bin/tessalo" "$flavour"
  tar -C "$stage" -I 'zstd -1 -T0 -q' -cf "$updates/tessalo-$1.tar.zst" bin
  printf '<html><body><h1>Tessalo</h1><h2>%s</h2><h3>Study</h3><ul><li>Rounds end with a summary.</li></ul></body></html>' \
    "$1" >"$updates/notes-$1.html"
}
# Publishes a feed offering VERSION with the archive's signature SIGNATURE.
publish() {
  local archive=$updates/tessalo-$1.tar.zst
  cat >"$WALK_TMP/items.json" <<JSON
[{"version": "$1", "display_version": "$1", "published": "2026-12-01T10:00:00Z",
  "release_notes_url": "$WALK_SERVICE_URL/updates/notes-$1.html",
  "archives": {"$arch": {"url": "$WALK_SERVICE_URL/updates/tessalo-$1.tar.zst",
                         "length": $(stat -c %s "$archive"), "ed25519": "$2"}}}]
JSON
  "$sign" feed "$WALK_TMP/key" "$WALK_TMP/items.json" "$updates/feed.json"
}
exe() { readlink "/proc/$app_pid/exe" || true; }
offer_and_install() {
  walk_wait "item('walk.updates.check') is not None and item('walk.updates.check')['enabled']"
  walk_click walk.updates.check
  walk_wait "item('walk.updates.install') is not None"
  walk_screenshot "update-install-offered-$1"
  walk_click walk.updates.install
  walk_wait_window update
  walk_wait "item('walk.update.install') is not None and item('walk.update.skip') is not None"
  # Its background moves it, as the main window's does.
  # shellcheck disable=SC2046
  walk_drag_moves update $(walk_query "'%d %d' % (window('update')['x'] + 8, window('update')['y'] + 8)")
  walk_screenshot "update-install-notes-$1"
  walk_click walk.update.install
}

walk_standin --updates "$updates"
package 99.0
publish 99.0 "$("$sign" file "$WALK_TMP/key" "$updates/tessalo-99.0.tar.zst")"
export TESSALO_UPDATE_FEED_URL=$WALK_SERVICE_URL/updates/feed.json TESSALO_UPDATE_PUBLIC_KEY=$key

"$root/current/bin/tessalo" tessalo://settings/about >"$WALK_TMP/app.log" 2>&1 &
WALK_PIDS+=("$!")
app_pid=$!
walk_wait_window main
offer_and_install good
# Downloaded, checked and unpacked, then installed: the program starts again as the new version.
for _ in $(seq 200); do [[ $(exe) == "$root/versions/99.0/bin/tessalo" ]] && break; sleep 0.1; done
[[ $(exe) == "$root/versions/99.0/bin/tessalo" ]] || walk_fail "the relaunch runs $(exe)"
[[ $(readlink "$root/current") == versions/99.0 ]] || walk_fail "current names $(readlink "$root/current")"
cmp -s "$flavour" "$root/versions/$running/bin/tessalo" || walk_fail "the old version's program changed"
rm -f "$TESSALO_WALK_REPORT"  # what the old process last wrote
walk_wait_window main
walk_wait "item('walk.settingsPane')['text'].endswith('about')"
walk_screenshot update-install-relaunched

# A newer version signed by nobody the build trusts.
package 100.0
"$sign" key "$WALK_TMP/other-key" >/dev/null
publish 100.0 "$("$sign" file "$WALK_TMP/other-key" "$updates/tessalo-100.0.tar.zst")"
offer_and_install bad
walk_wait "item('walk.update.retry') is not None"
walk_screenshot update-install-bad-signature
[[ $(exe) == "$root/versions/99.0/bin/tessalo" ]] || walk_fail "after the failure the program is $(exe)"
[[ $(readlink "$root/current") == versions/99.0 ]] || walk_fail "after the failure current names $(readlink "$root/current")"
[[ ! -e $root/versions/100.0 ]] || walk_fail "the refused version was installed"
echo "update walk: installed 99.0 from About and relaunched into it; a wrongly signed 100.0 was refused"
