# Sourced by the scripts that run the game against the fake service (run.sh --service and the
# benches): start_fake starts lumofake on a free port of 127.0.0.1 and writes the settings override
# that points the game at it (the service, its catalogue, member site and the maker's redirect that
# pages open in the browser, and the back office with the push registration); stop_fake stops it
# by its own process id.
#   start_fake <lumofake> <folder> [lumofake options...]
#     -> $fake_pid, $fake_base; <folder>/lumofake.log (its requests), <folder>/settings.plist
fake_pid=""
fake_base=""

stop_fake() {
  if [ -n "$fake_pid" ]; then
    kill "$fake_pid" 2>/dev/null || true
    wait "$fake_pid" 2>/dev/null || true
    fake_pid=""
  fi
}

start_fake() {
  local program=$1 folder=$2
  shift 2
  [ -x "$program" ] || { echo "no lumofake at $program" >&2; exit 2; }
  "$program" --port 0 "$@" >"$folder/lumofake.log" 2>&1 &
  fake_pid=$!
  fake_base=""
  for _ in $(seq 1 100); do
    fake_base=$(sed -n 's/^lumofake listening on \(http:[^ ]*\)$/\1/p' "$folder/lumofake.log" | head -n 1)
    [ -n "$fake_base" ] && break
    kill -0 "$fake_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$fake_base" ]; then
    echo "lumofake did not start:" >&2
    cat "$folder/lumofake.log" >&2
    stop_fake
    exit 1
  fi
  cat >"$folder/settings.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>LumoBaseURL</key>
	<string>$fake_base</string>
	<key>MoreGamesURL</key>
	<string>${fake_base%/}/link/moregames/</string>
	<key>LumoMemberSiteURL</key>
	<string>${fake_base%/}</string>
	<key>OutsideLinkPrefix1</key>
	<string>${fake_base%/}/r?c=</string>
	<key>BackOfficeURL</key>
	<string>${fake_base%/}</string>
	<key>PushRegisterURL</key>
	<string>${fake_base%/}/common/apns/register.php</string>
	<key>PushConfirmURL</key>
	<string>${fake_base%/}/common/apns/confirm.ovn</string>
	<key>PushLocalConfirmURL</key>
	<string>${fake_base%/}/common/apns/localconfirm.ovn</string>
</dict>
</plist>
PLIST
}
