# Study speech, signed in: the Spanish cards carry a recording of their word (served by the
# stand-in inside tessalo-shots) and a pronunciation. The row starts with the speak button pressed,
# which fetches the recording into the cache and plays it; a press stops it and the next plays it
# from the cache without fetching it again; the pronunciation line opens its guide, and Escape
# closes the guide only.
. "$(dirname "$0")/lib.sh"
walk_begin "$0" "$@"

title="tessalo-shots: speech-recording"
cache=$XDG_CACHE_HOME/Tessalo/WordAudio
walk_launch "$WALK_BUILD/client/tessalo-shots" --show --screen speech --state recording
walk_wait_window "$title"
walk_wait "item('walk.study.speak') is not None"

for _ in $(seq 50); do [[ -n $(ls -A "$cache" 2>/dev/null) ]] && break; sleep 0.1; done
[[ $(ls "$cache" | wc -l) == 1 ]] || walk_fail "the first press kept $(ls "$cache" 2>/dev/null | wc -l) recordings"
kept=$(stat -c %Y.%s "$cache"/*)
walk_click walk.study.speak  # stops the recording
sleep 1.5
walk_click walk.study.speak
sleep 1.5
[[ $(stat -c %Y.%s "$cache"/*) == "$kept" && $(ls "$cache" | wc -l) == 1 ]] ||
  walk_fail "the second press fetched the recording again"

walk_keys "$title" space  # the pronunciation comes with the answer
walk_wait "item('walk.study.pronunciation') is not None"
walk_click walk.study.pronunciation
walk_wait "item('walk.study.guide.done') is not None"
walk_screenshot speech-guide
walk_keys "$title" Escape
walk_wait "item('walk.study.guide.done') is None"
sleep 0.5
walk_wait "window('$title') is not None and item('walk.study.speak') is not None"
walk_screenshot speech-guide-closed
echo "speech walk: the recording fetched once and then played from the cache; the guide opens and Escape closes only it"
