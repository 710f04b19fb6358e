#!/bin/sh
# Runs the keychain's integration test (the program given as $1): first with no session bus, so
# no keyring can answer, then inside a private D-Bus session with a throwaway keyring unlocked
# with a password made up for the run. Exits 77 (skipped) when the tools for that are missing,
# unless TESSALO_REQUIRE_KEYRING=1 (CI), which makes their absence a failure.
set -eu
program=$1

if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  echo "dbus-run-session or gnome-keyring-daemon is not installed"
  [ "${TESSALO_REQUIRE_KEYRING:-0}" = 1 ] && exit 1
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/home" "$scratch/runtime"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME GNOME_KEYRING_CONTROL

HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" \
  "$program" --gtest_filter='NoKeyringTest.*'
if [ -n "$(find "$scratch/home" -type f)" ]; then
  echo "with no keyring, something was stored in a file instead:"; find "$scratch/home" -type f
  exit 1
fi

HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" dbus-run-session -- sh -c '
  printf %s pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$0" --gtest_filter="KeyringTest.*"' "$program"
