#!/usr/bin/env bash
# Installs what is needed, makes a release build into build/, lists what it built, then runs
# Resweep on a copy of the sample project examples/Greeter and shows the files it wrote.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh

LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${LAUNCHER[@]}"
cmake --build build -j "$(nproc)"

echo "Built:"
ls -1 build/lib build/bin 2>/dev/null | sed 's/^/  /'

# The main job: localize a copy of the sample project with Resweep.
work="${RESWEEP_WORK_DIR:-$PWD/build/sample}"
rm -rf "$work"
mkdir -p "$work"
cp -r examples/Greeter "$work/"
sample="$work/Greeter"
echo
echo "Running: build/bin/Resweep $sample/Greeter.dpr -nowait"
status=0
build/bin/Resweep "$sample/Greeter.dpr" -nowait || status=$?

echo
echo "Written into $sample:"
show() { # label, file
  [ -e "$2" ] && printf '  %-22s %s\n' "$1" "$2"
  return 0
}
show "native language file" "$sample/Greeter.ntv.lng"
for lng in "$sample"/Greeter.*.lng; do
  case "$lng" in *.ntv.lng) continue ;; esac
  show "language file" "$lng"
  show "resource DLL" "${lng%.lng}"
done
show "project resource file" "$sample/Greeter.vir"
show "native image" "$sample/Greeter.NTV"
exit "$status"
