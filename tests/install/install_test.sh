#!/usr/bin/env bash
# The installed tree, tried as its users would: installs to a scratch prefix, moves the tree,
# then runs the moved program, builds a tiny host against the moved CMake package and against
# the pkg-config file, and checks that both load the moved plug-in and list its classes.
#
#   install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

first="$scratch/first"
cmake --install "$build" --prefix "$first" >/dev/null
for f in bin/mervo lib/mervo/mervo.x32 include/mervo/protocol.h lib/pkgconfig/mervo.pc \
  lib/cmake/mervo/mervoConfig.cmake lib/cmake/mervo/mervoConfigVersion.cmake \
  share/man/man1/mervo.1.gz share/bash-completion/completions/mervo share/doc/mervo/README.md \
  share/doc/mervo/copyright share/doc/mervo/docs/screenshots/studio.png; do
  [ -f "$first/$f" ] || fail "$f is not installed"
done
# Nothing of the tests, benchmarks or fuzzers, and no static library or other header.
strays=$(cd "$first" && find . -type f | grep -E 'test|gtest|gmock|bench|fuzz|\.a$|\.h$' |
  grep -v '^\./include/mervo/protocol\.h$' || true)
[ -z "$strays" ] || fail "installed but not part of an installation: $strays"
[ "$(ls "$first/bin")" = mervo ] || fail "bin/ holds more than mervo: $(ls "$first/bin")"

# Moved elsewhere, nothing may still point at the first prefix.
moved="$scratch/moved/elsewhere"
mkdir -p "$(dirname "$moved")"
mv "$first" "$moved"
baked=$(grep -rl --binary-files=text "$first" "$moved" || true)
[ -z "$baked" ] || fail "the install prefix is baked into: $baked"

# The moved frei0r mixers, when they are built, find the library they share relative to
# themselves.
for mixer in "$moved"/lib/frei0r-1/*.so; do
  [ -e "$mixer" ] || continue
  missing=$(ldd "$mixer" | grep "not found" || true)
  [ -z "$missing" ] || fail "$(basename "$mixer") after the move: $missing"
done

# The moved program finds the moved plug-in relative to itself.
[ "$("$moved/bin/mervo" --version)" = "mervo $version" ] || fail "mervo --version"
info=$("$moved/bin/mervo" info)
grep -qxF "plug-in $moved/lib/mervo/mervo.x32" <<<"$info" || fail "info: $info"
grep -qF "  version $version, " <<<"$info" || fail "info shows no version $version"

# The moved Python module, when it is built, loads the moved plug-in and renders with it.
if [ -d "$build/lib/python3/dist-packages/mervo" ]; then
  python_root="$moved/lib/python3/dist-packages"
  ls "$python_root"/mervo/_mervo.*.so >/dev/null 2>&1 || fail "the Python extension is not installed"
  imported=$(PYTHONPATH="$python_root" PYTHONDONTWRITEBYTECODE=1 MERVO_PLUGINS= /usr/bin/python3 -c '
import mervo, numpy
frames = mervo.render("Wind", numpy.zeros((6, 8, 3), numpy.uint8), numpy.full((6, 8, 3), 255, numpy.uint8),
                      kind="Push", duration=100, fps=10)
print(mervo.__version__, mervo.plugin_path, len(frames), frames[0].shape)') ||
    fail "import mervo from the moved tree"
  [ "$imported" = "$version $moved/lib/mervo/mervo.x32 2 (6, 8, 3)" ] ||
    fail "the moved Python module: $imported"
fi

# The class table, as the tiny host prints it: kind and name in registration order.
expected="version $version
1 TMervoWater
2 TMervoWaterTransition
1 TMervoFire
2 TMervoFireTransition
1 TMervoWind
2 TMervoWindTransition
1 TMervoEarth
2 TMervoEarthTransition
3 TDXRegister"

# Through the CMake package.
cmake -S "$here/tiny_host" -B "$scratch/host" -DCMAKE_PREFIX_PATH="$moved" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null || fail "configuring the tiny host"
cmake --build "$scratch/host" >/dev/null || fail "building the tiny host"
found=$(cat "$scratch/host/found.txt")
[ "$found" = "version=$version
include=$moved/include
plugin=$moved/lib/mervo/mervo.x32" ] || fail "find_package(mervo) gave: $found"
[ "$("$scratch/host/tiny_host" "$moved/lib/mervo/mervo.x32")" = "$expected" ] ||
  fail "the tiny host (CMake) listed: $("$scratch/host/tiny_host" "$moved/lib/mervo/mervo.x32")"

# Through pkg-config.
if command -v pkg-config >/dev/null; then
  export PKG_CONFIG_PATH="$moved/lib/pkgconfig"
  [ "$(pkg-config --modversion mervo)" = "$version" ] || fail "pkg-config --modversion"
  plugin=$(pkg-config --variable=plugin mervo)
  [ "$(realpath "$plugin")" = "$moved/lib/mervo/mervo.x32" ] || fail "plugin variable: $plugin"
  # shellcheck disable=SC2046 # the flags are words
  cc -o "$scratch/tiny_host_pc" "$here/tiny_host/tiny_host.c" $(pkg-config --cflags --libs mervo) ||
    fail "building the tiny host with pkg-config"
  [ "$("$scratch/tiny_host_pc" "$plugin")" = "$expected" ] || fail "the tiny host (pkg-config)"
fi

# The man page carries the version and has a section for every command the program has.
man=$(gzip -dc "$moved/share/man/man1/mervo.1.gz")
grep -qF "\"Mervo $version\"" <<<"$man" || fail "the man page does not say version $version"
commands=$("$moved/bin/mervo" --help | sed -n '/^Subcommands:/,$s/^  \([a-z]\+\) .*/\1/p')
[ -n "$commands" ] || fail "mervo --help lists no commands"
for command in $commands; do
  grep -q "^\.SS $command\b" <<<"$man" || fail "the man page has no section for $command"
done

# Bash completion, with the moved program: every command, and kinds asked of the program.
completions=$(bash -c '
  source "$1/share/bash-completion/completions/mervo"
  complete_line() {
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _mervo
    printf "%s\n" "${COMPREPLY[@]}"; echo --
  }
  complete_line "$1/bin/mervo" ""
  complete_line "$1/bin/mervo" render Water a.png b.png --kind "ra"
  complete_line "$1/bin/mervo" render ""
' - "$moved")
for command in $commands; do
  grep -qx "$command" <<<"$completions" || fail "completion does not offer $command"
done
grep -qxF 'Rain\ 2' <<<"$completions" || fail "completion of --kind: $completions"
grep -qx Earth <<<"$completions" || fail "completion of effects: $completions"
echo "installed tree: every check passed"
