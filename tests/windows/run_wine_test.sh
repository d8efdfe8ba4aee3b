#!/usr/bin/env bash
# The Windows plug-in against the Linux one.
#
#   run_wine_test.sh --source DIR --build DIR --linux-runner PROGRAM --linux-plugin FILE
#
# Cross-builds mervo.x32 and its test programs for 32-bit Windows (mingw-w64) into the build
# directory, checks the DLL's exports (the six entry points by name and ordinals 1 to 6) and
# that it imports only system DLLs, runs the GDI text check and the scenario session under wine,
# runs the same session through the Linux plug-in and compares the two outputs line by line.
# Prints "SKIPPED: ..." and exits 0 when wine or the cross compiler is not installed.
set -uo pipefail

# Scenarios whose checksums may differ because the two platforms' maths libraries round a sine,
# cosine or square root differently: "NAME|reason", NAME as the scenario lines print it. Every
# entry must name the function and the pixels that differ (run both programs with --only NAME
# --dump DIR and compare the frames).
#
# There is none at present: every scenario renders the same pixels on both platforms. sqrt is
# exact on both (SSE2); msvcrt's sin and cos differ from glibc's in the last bit for about 0.2%
# of arguments and atan for about 2%, but none of these scenarios carries such a bit across an
# integer boundary of a Trunc.
KNOWN_DIFFERENCES=()

# DLLs that come with every Windows; anything else (libgcc_s, libstdc++, libwinpthread, ...)
# would have to be shipped beside the plug-in.
SYSTEM_DLLS="KERNEL32.dll msvcrt.dll USER32.dll GDI32.dll ADVAPI32.dll"

source_dir="" build_dir="" linux_runner="" linux_plugin=""
while [ $# -gt 0 ]; do
  case "$1" in
    --source) source_dir=$2; shift 2 ;;
    --build) build_dir=$2; shift 2 ;;
    --linux-runner) linux_runner=$2; shift 2 ;;
    --linux-plugin) linux_plugin=$2; shift 2 ;;
    *) echo "run_wine_test.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$source_dir" ] || [ -z "$build_dir" ] || [ -z "$linux_runner" ] || [ -z "$linux_plugin" ]; then
  echo "usage: run_wine_test.sh --source DIR --build DIR --linux-runner PROGRAM --linux-plugin FILE" >&2
  exit 2
fi

fail() {
  echo "FAILED: $*"
  exit 1
}

for tool in i686-w64-mingw32-g++ i686-w64-mingw32-objdump wine; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/setup installs g++-mingw-w64-i686, wine and wine32)"
    exit 0
  fi
done

mkdir -p "$build_dir" || fail "cannot create $build_dir"
# One run at a time in this build directory.
if command -v flock > /dev/null; then
  exec 9> "$build_dir/.run_wine_test.lock"
  flock 9
fi

export WINEPREFIX="$build_dir/wineprefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="  # no prompts to install Mono or Gecko
unset DISPLAY WAYLAND_DISPLAY                # console programs only
if ! timeout 300 wine cmd /c exit 0 > "$build_dir/wine_probe.log" 2>&1; then
  echo "SKIPPED: wine cannot run 32-bit Windows programs here (is wine32 installed?), see $build_dir/wine_probe.log"
  exit 0
fi

# ---- Build -------------------------------------------------------------------------------------
echo "== building the Windows plug-in in $build_dir"
cmake -S "$source_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DMERVO_TESTS=OFF -DMERVO_BENCH=OFF -DMERVO_HOST=OFF > "$build_dir/configure.log" 2>&1 ||
  { tail -20 "$build_dir/configure.log"; fail "the cross build does not configure"; }
cmake --build "$build_dir" -j "${MERVO_JOBS:-4}" --target mervo_plugin mervo_wintest mervo_wintext \
  > "$build_dir/build.log" 2>&1 ||
  { grep -E "error|Error" "$build_dir/build.log" | head -30; fail "the cross build does not compile"; }

exe_dir="$build_dir/windows"
dll="$exe_dir/mervo.x32"
[ -f "$dll" ] || fail "$dll was not built"

# ---- Exports and imports -----------------------------------------------------------------------
headers=$(i686-w64-mingw32-objdump -p "$dll") || fail "objdump cannot read $dll"
grep -q "^Name .*mervo.x32" <<< "$headers" || echo "note: the export table names no mervo.x32"
base=$(sed -n 's/^Ordinal Base[[:space:]]*\([0-9]*\).*/\1/p' <<< "$headers")
# "[Ordinal/Name Pointer] Table" lines read "[   i] Name", i counting from the ordinal base.
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<< "$headers" |
  sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\][[:space:]]*\([A-Za-z_0-9]*\).*/\2 \1/p' |
  awk -v base="${base:-1}" '{ print $1, $2 + base }' | sort -k2 -n)
expected=$(printf '%s\n' "DllGetClassForm 1" "DllCanUnloadNow 2" "DllGetClassObject 3" \
  "DllGetInterface 4" "DllGetClassInfo 5" "DllResetGenerator 6" "DllSetThreadCount 7")
if [ "$exports" != "$expected" ]; then
  printf 'exports found:\n%s\n' "$exports"
  fail "mervo.x32 must export exactly DllGetClassForm 1, DllCanUnloadNow 2, DllGetClassObject 3, DllGetInterface 4, DllGetClassInfo 5, DllResetGenerator 6, DllSetThreadCount 7"
fi
echo "exports: $(tr '\n' ',' <<< "$exports" | sed 's/,$//; s/,/, /g')"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$headers" | tr -d '\r')
for import in $imports; do
  known=0
  for system in $SYSTEM_DLLS; do
    [ "${import,,}" = "${system,,}" ] && known=1
  done
  [ $known -eq 1 ] || fail "mervo.x32 imports $import, which is not a system DLL"
done
echo "imports: $(echo $imports)"

# ---- Runs --------------------------------------------------------------------------------------
echo "== the GDI text check under wine"
(cd "$exe_dir" && timeout 300 wine mervo_wintext.exe) | tr -d '\r' ||
  fail "the GDI text check failed"

echo "== the scenarios under wine and on Linux"
win_out="$build_dir/scenarios.windows.txt"
linux_out="$build_dir/scenarios.linux.txt"
(cd "$exe_dir" && timeout 900 wine mervo_wintest.exe) 2> "$build_dir/scenarios.windows.err" |
  tr -d '\r' > "$win_out"
win_status=${PIPESTATUS[0]}
"$linux_runner" "$linux_plugin" > "$linux_out" 2> "$build_dir/scenarios.linux.err"
linux_status=$?
wineserver -w 2> /dev/null  # let this prefix's wineserver finish before the test ends

known_reason() {
  local entry
  for entry in "${KNOWN_DIFFERENCES[@]}"; do
    [ "${entry%%|*}" = "$1" ] && { echo "${entry#*|}"; return 0; }
  done
  return 1
}

# The scenario a "scenario NAME: ..." line is about.
scenario_of() {
  sed -n 's/^scenario \(.*\): fnv .*/\1/p' <<< "$1"
}

# Both sides again for one scenario, a checksum per step, to show where they part.
show_steps() {
  echo "   steps, Linux | Windows:"
  paste -d'|' <("$linux_runner" "$linux_plugin" --only "$1" --steps | grep '^  step') \
    <(cd "$exe_dir" && wine mervo_wintest.exe --only "$1" --steps 2> /dev/null | tr -d '\r' |
      grep '^  step') | sed 's/^/   /'
}

faults=0 known=0 same=0
mapfile -t linux_lines < "$linux_out"
mapfile -t win_lines < "$win_out"
count=${#linux_lines[@]}
[ ${#win_lines[@]} -gt "$count" ] && count=${#win_lines[@]}
for ((i = 0; i < count; i++)); do
  l=${linux_lines[i]-<no line>}
  w=${win_lines[i]-<no line>}
  if [ "$l" = "$w" ]; then
    same=$((same + 1))
    continue
  fi
  name=$(scenario_of "$l")
  if [ -n "$name" ] && [ "$name" = "$(scenario_of "$w")" ] && reason=$(known_reason "$name"); then
    echo "known difference: $name: $reason"
    known=$((known + 1))
    continue
  fi
  echo "DIFFERENT line $((i + 1)):"
  echo "   Linux:   $l"
  echo "   Windows: $w"
  [ -n "$name" ] && show_steps "$name"
  faults=$((faults + 1))
done
scenarios=$(grep -c '^scenario ' "$linux_out")
echo "compared $count lines ($scenarios scenarios): $same equal, $known known differences, $faults faults"

[ $linux_status -eq 0 ] || fail "the Linux session failed (exit $linux_status), see $linux_out"
[ $win_status -eq 0 ] || { tail -5 "$build_dir/scenarios.windows.err"; fail "the Windows session failed (exit $win_status), see $win_out"; }
[ $faults -eq 0 ] || fail "$faults lines differ between Windows and Linux"
echo "PASSED"
