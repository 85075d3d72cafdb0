#!/usr/bin/env bash
# Each folder under src/ may include its own headers and those of the folders
# its row below names, nothing else: a file that includes a layer it may not
# fails this check, with the line that does it. The include path alone does
# not keep the layers apart (every library sees src/), so this check does.
#
#   check_layers.sh <src folder>
set -euo pipefail
src=${1:?usage: check_layers.sh <src folder>}

# folder -> the folders it may include besides its own (space-separated).
declare -A allowed=(
  [platform]=""
  [platform/charset]="platform"
  [platform/http]="platform"
  [platform/keyring]="platform"
  [platform/qt]="platform"
  [platform/sound]="platform"
  [platform/sqlite]="platform"
  [platform/x11]="platform"
  [platform/xml]="platform"
  [store]="platform platform/sqlite"
  [web]="platform platform/charset"
  [web/testing]="web platform"
  [docking]="platform app"
  [docking/testing]="docking platform"
  [app]="platform platform/xml store web"
  [banner]="app docking platform platform/qt store web"
  [control_panel]="app platform platform/qt store web"
  [signin]="app platform platform/qt store web"
  [tray]="app banner docking platform platform/qt"
  [main]="app banner control_panel docking platform platform/http platform/keyring platform/qt platform/sound platform/x11 signin store tray web"
)

status=0
while IFS= read -r -d '' file; do
  folder=$(dirname "${file#"$src"/}")
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "check_layers: $folder/ has no row in the table of layers (tests/layering/check_layers.sh)" >&2
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    layer=$(dirname "$target")
    [ "$layer" = "$folder" ] && continue
    ok=0
    for a in ${allowed[$folder]}; do [ "$layer" = "$a" ] && ok=1; done
    if [ $ok -eq 0 ]; then
      echo "${file#"$src"/}:$line: $folder/ may not include $target (a header of $layer/)" >&2
      status=1
    fi
  done < <(grep -no '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/[^"]*"' "$file" |
    sed 's/:[^"]*"/:/; s/"$//')
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
[ $status -eq 0 ] && echo "check_layers: every include keeps to its layer"
exit $status
