# The deck list signed in at the stand-in service: Sync sends a sync; with the service down (it
# answers 503 to everything) the list works from the copy on this computer and Try Again asks
# again and still shows "Working from the last copy"; with the service back, "Use This Device
# Only" signs this device out of it.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

app=$WALK_BUILD/client/tessalo
log=$WALK_TMP/requests.log
"$WALK_BUILD/client/tessalo-shots" --write-fixture starter --collection "$WALK_TMP/starter.json"
standin_args=(--account ada@example.com pw --collection "$WALK_TMP/starter.json" --log "$log")
walk_standin "${standin_args[@]}"
standin=${WALK_PIDS[-1]}
port=${WALK_SERVICE_URL##*:}
port=${port%%/*}
out=$(printf '%s\n' "signin $WALK_SERVICE_URL ada@example.com pw" |
  "$WALK_BUILD/client/tessalo-driver" --data "$WALK_TMP/driver" --keyring)
grep -qx "signed in" <<<"$out" || walk_fail "the driver did not sign in: $out"

start() {
  rm -f "$TESSALO_WALK_REPORT"
  "$app" >"$WALK_TMP/app-$RANDOM.log" 2>&1 &
  WALK_PIDS+=("$!")
  app_pid=$!
  walk_wait "window('main') is not None"
}
logged() { grep -c "^$1" "$log" || true; }
# Waits until the request log holds more lines starting with $1 than $2.
wait_logged() {
  local tries=0
  until (( $(logged "$1") > $2 )); do
    (( ++tries > 100 )) && walk_fail "the service never saw $1"
    sleep 0.1
  done
}

start
walk_wait "item('walk.content')['text'] == 'deckList' and item('walk.sync') is not None"
before=$(logged "POST /api/v1/sync")
walk_click walk.sync
wait_logged "POST /api/v1/sync" "$before"
walk_keys Tessalo ctrl+q
# A second start while this one runs would only hand over to it.
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && walk_fail "Ctrl+Q did not quit"
status=0
wait "$app_pid" || status=$?
(( status == 0 )) || walk_fail "the application quit with status $status"

# The service goes down: whatever is asked is answered 503, and logged like the stand-in does.
kill "$standin"
wait "$standin" 2>/dev/null || true
python3 - "$port" "$log" >"$WALK_TMP/down.out" 2>&1 <<'PY' &
import http.server, socket, sys, time
port, log = int(sys.argv[1]), sys.argv[2]
class Down(http.server.BaseHTTPRequestHandler):
    def answer(self):
        self.rfile.read(int(self.headers.get("Content-Length") or 0))
        with open(log, "a") as file:
            file.write(f"{self.command} {self.path.split('?')[0]}\n")
        body = b'{"error": "The service is down for maintenance."}'
        self.send_response(503)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    do_GET = do_POST = do_PUT = do_DELETE = answer
    def log_message(self, *args):
        pass
class Server(http.server.HTTPServer):
    # The stand-in's closed connections still hold the port: share it as the stand-in did.
    def server_bind(self):
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
        super().server_bind()
for attempt in range(100):
    try:
        server = Server(("127.0.0.1", port), Down)
        break
    except OSError:
        if attempt == 99:
            raise
        time.sleep(0.1)
print("down", flush=True)
server.serve_forever()
PY
down=$!
WALK_PIDS+=("$down")
for _ in $(seq 100); do grep -q down "$WALK_TMP/down.out" && break; sleep 0.1; done
grep -q down "$WALK_TMP/down.out" || walk_fail "the down service did not start: $(cat "$WALK_TMP/down.out")"

start
walk_wait "item('walk.content')['text'] == 'deckList'"
walk_wait "item('walk.syncNotice.title')['text'] == 'Working from the last copy'"
walk_screenshot decks-signed-in-down
before=$(logged "GET /api/v1/collection")
walk_click walk.syncAction
wait_logged "GET /api/v1/collection" "$before"
walk_wait "item('walk.content')['text'] == 'deckList'"
walk_wait "item('walk.syncNotice.title')['text'] == 'Working from the last copy'"

# The service is back: this device leaves it.
kill "$down"
wait "$down" 2>/dev/null || true
walk_standin --port "$port" "${standin_args[@]}"
before=$(logged "POST /api/v1/sign_out")
walk_click walk.useThisDeviceOnly
wait_logged "POST /api/v1/sign_out" "$before"
walk_wait "item('walk.syncNotice.title') is None and item('walk.sync') is None"
walk_screenshot decks-signed-in-device-only
echo "signed-in deck list walk: Sync, service down, Try Again, Use This Device Only"
