#!/bin/sh
# Checks the desktop entry: the desktop's own validator, then that it starts tessalo with the
# link and registers the link scheme. Arguments: the entry, the scheme, and the program it should
# start ("tessalo" when not given).
set -eu
entry=$1 scheme=$2 program=${3:-tessalo}
desktop-file-validate "$entry"
grep -qxF "Exec=$program %u" "$entry" || { echo "no 'Exec=$program %u' in $entry" >&2; exit 1; }
grep -qx "MimeType=x-scheme-handler/$scheme;" "$entry" || { echo "$entry does not register $scheme" >&2; exit 1; }
