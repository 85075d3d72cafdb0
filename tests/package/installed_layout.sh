#!/usr/bin/env bash
# The Debian package as a user meets it: built from the build tree with
# CPack, unpacked into a temporary root (dpkg-deb -x), and its program run
# there by an ordinary user (nobody, when the suite runs as root) with a home
# of its own, on the virtual desktop of scripts/with-desktop.
#
#   scripts/with-desktop tests/package/installed_layout.sh <build dir> <demo_portal> <source dir>
#
# Checks the package's contents and metadata; that the first start gives the
# user their own database (with the starter watch list) under
# ~/.local/share/brivana and, with the chart source (pointed at the demo
# portal by the user's KeyData.xml, standing in for the real service), goes
# straight to the banner, which asks the source for the first symbol's quote;
# that the user signs in against the demo portal once their KeyData.xml
# names its service (the advertisement lands in ~/.cache/brivana); and that
# no shipped file changed.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 <build dir> <demo_portal> <source dir>" >&2
  exit 2
fi
build=$1 demo_portal=$2 source_dir=$3
[ -n "${DISPLAY:-}" ] || { echo "package: no DISPLAY (run under scripts/with-desktop)" >&2; exit 1; }
for tool in cpack dpkg-deb desktop-file-validate appstreamcli xdotool sqlite3 cmp; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/brivana-package.XXXXXX")
chmod 755 "$work" # the user below must reach the unpacked program
started=$SECONDS
app_pid="" portal_pid=""

# shellcheck source=scripts/lib/processes.sh
source "$source_dir/scripts/lib/processes.sh"
# shellcheck source=scripts/lib/desktop.sh
source "$source_dir/scripts/lib/desktop.sh"
cleanup() {
  stop_pid "$app_pid"
  stop_pid "$portal_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

step() { printf '[%3ds] %s\n' $((SECONDS - started)) "$*"; }
fail() {
  echo "package: FAILED: $*" >&2
  for f in "$work"/cpack.log "$work"/app-*.log "$work"/portal.log; do
    [ -s "$f" ] && { echo "--- $(basename "$f") (last lines)" >&2; tail -n 15 "$f" >&2; }
  done
  exit 1
}
# A visible window of the running program with a title matching <regex>.
app_window() { xdotool search --all --onlyvisible --pid "$app_pid" --name "$1" 2>/dev/null | head -n1; }
has_app_window() { [ -n "$(app_window "$1")" ]; }

step "the package is built from the build tree"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed"
deb=$(ls "$work"/cpack/brivana_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "cpack made no brivana_*.deb"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libcurl4 libsqlite3-0 libxml2 libxcb1 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

step "its files: the installed layout, nothing of the developer's tools"
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for f in usr/bin/brivana usr/share/brivana/Brivana.mdb usr/share/brivana/KeyData.xml \
  usr/share/brivana/Skins/V-Avaded.skn usr/share/brivana/Alert/1.WAV \
  usr/share/applications/com.brivana.banner.desktop \
  usr/share/metainfo/com.brivana.banner.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/com.brivana.banner.svg \
  usr/share/icons/hicolor/48x48/apps/com.brivana.banner.png usr/share/doc/brivana/copyright; do
  [ -f "$root/$f" ] || fail "the package has no /$f"
done
[ "$(ls "$root/usr/bin")" = brivana ] || fail "programs besides brivana: $(ls "$root/usr/bin")"
[ -z "$(find "$root" -iname '*demo*' -o -name 'make_*')" ] || fail "a developer tool is packaged"
! grep -q '127\.0\.0\.1' "$root/usr/share/brivana/KeyData.xml" ||
  fail "the packaged KeyData.xml points at the demo portal"
[ "$(sqlite3 "$root/usr/share/brivana/Brivana.mdb" 'SELECT group_concat(StockID) FROM
  (SELECT StockID FROM tblStockData ORDER BY StockID)')" = 'AAPL,MSFT,^GSPC' ] ||
  fail "the packaged database lacks the starter watch list"
grep -q '<Account>none</Account>' "$root/usr/share/brivana/KeyData.xml" ||
  fail "the packaged KeyData.xml is not a source without account"
for f in chart-json finnhub service; do
  [ -f "$root/usr/share/brivana/sources/$f.xml" ] || fail "the package has no source $f"
done
desktop-file-validate "$root/usr/share/applications/com.brivana.banner.desktop" ||
  fail "the desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.brivana.banner.metainfo.xml" \
  >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }

# Every shipped file: name, mode, owner, size and contents.
shipped_state() {
  (cd "$root" && find . -printf '%p %m %U %s\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
shipped_before=$(shipped_state)

# An ordinary user: nobody when the check runs as root, else the caller.
if [ "$(id -u)" -eq 0 ]; then
  uid=65534 gid=65534
  as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --)
else
  uid=$(id -u) gid=$(id -g)
  as_user=()
fi
home=$work/home
mkdir -p "$home/run"
chmod 700 "$home/run"
chown -R "$uid:$gid" "$home"
start_program() { # start_program <run number>: the installed program, as that user
  "${as_user[@]}" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" HOME="$home" \
    XDG_RUNTIME_DIR="$home/run" DBUS_SESSION_BUS_ADDRESS=disabled: \
    "$root/usr/bin/brivana" >"$work/app-$1.log" 2>&1 &
  app_pid=$!
}
data=$home/.local/share/brivana
cache=$home/.cache/brivana

"$demo_portal" --port 0 >"$work/portal.out" 2>"$work/portal.log" &
portal_pid=$!
poll 10 grep -q '^listening on ' "$work/portal.out" || fail "the demo portal did not start"
port=$(awk '/^listening on /{print $3}' "$work/portal.out")

step "first start as uid $uid, the chart source pointed at the demo portal: no sign-in, quotes"
# The user's KeyData.xml, made before the first start, is kept; the shipped
# chart source would ask the real service, which no test may do.
mkdir -p "$data"
sed "s/127\.0\.0\.1:8765/127.0.0.1:$port/g" "$source_dir/data/examples/chart-json.xml" >"$data/KeyData.xml"
chown -R "$uid:$gid" "$home/.local"
chmod 700 "$data"
start_program 1
poll 20 has_app_window '^frmBanner$' || fail "no banner within 20 s of the first start"
# Not dumpable: its /proc files belong to root, not to the user who could
# otherwise read its memory or take a core with the password in it.
[ "$(stat -c %u "/proc/$app_pid/mem")" = 0 ] || [ "$uid" = 0 ] ||
  fail "the program can be dumped by its user"
! has_app_window '^Sign-in Brivana $' || fail "a sign-in window for a source without account"
cmp -s "$data/Brivana.mdb" "$root/usr/share/brivana/Brivana.mdb" ||
  fail "$data/Brivana.mdb is not a copy of the shipped one"
[ "$(stat -c %u "$data/Brivana.mdb")" = "$uid" ] || fail "the database does not belong to the user"
grep -q "127.0.0.1:$port" "$data/KeyData.xml" || fail "the user's KeyData.xml was replaced"
[ "$(stat -c %a "$data")" = 700 ] || fail "$data is not private to the user: $(stat -c %a "$data")"
[ -d "$cache" ] || fail "no $cache"
# The first symbol of the starter list, asked of the source and answered.
poll 30 grep -q 'GET /v8/finance/chart/AAPL.*-> 200' "$work/portal.log" ||
  fail "no quote of the first starter symbol was asked for"
! grep -q '/registration/signin.php\|GET /advertise.swf' "$work/portal.log" ||
  fail "a sign-in or an advertisement was asked of a source without the service"
stop_pid "$app_pid"
app_pid=""

step "the user points their KeyData.xml at the demo portal's service and signs in"
sed "s/127\.0\.0\.1:8765/127.0.0.1:$port/g" "$source_dir/data/KeyData.xml" >"$data/KeyData.xml"
start_program 2
poll 20 has_app_window '^Sign-in Brivana $' || fail "no sign-in window at the second start"
signin=$(app_window '^Sign-in Brivana $')
xdotool windowactivate --sync "$signin" >/dev/null 2>&1 || true
# The name field has the focus; Tab walks password, New User?, remember, Connect.
xdotool type --delay 15 'demo@brivana.test'
xdotool key Tab
xdotool type --delay 15 'demo123'
xdotool key --delay 50 Tab Tab Tab space
# Without a keyring the program says the sign-in was not remembered.
poll 30 has_app_window '^Brivanet$' || fail "no word that the password was not remembered"
xdotool windowactivate --sync "$(app_window '^Brivanet$')" >/dev/null 2>&1 || true
xdotool key Return
poll 30 has_app_window '^frmBanner$' || fail "no banner after signing in"
grep -q 'POST /registration/signin.php' "$work/portal.log" || fail "no sign-in request reached the portal"
login=$(sqlite3 "$data/Brivana.mdb" "SELECT Data1 FROM tblSystemInfo WHERE RecFunction='login'")
# Name and password are remembered together or not at all: no name alone.
[ -z "$login" ] || fail "the name was remembered without its password: '$login'"
poll 30 test -s "$cache/Adv.swf" || fail "no advertisement in $cache"
stop_pid "$app_pid"
app_pid=""

step "the shipped files are as the package made them"
[ "$(shipped_state)" = "$shipped_before" ] || fail "a shipped file changed"
step "done"
