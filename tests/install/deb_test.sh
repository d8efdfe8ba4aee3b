#!/usr/bin/env bash
# The Debian package: builds it from the build tree, checks its fields and lintian's verdict,
# extracts it into a scratch root (as dpkg would lay it out, without installing it) and runs
# the program from there.
#
#   deb_test.sh BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
build=$1
version=$2
source_dir=$3
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
deb="$scratch/package/mervo_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$scratch/package")"

[ "$(dpkg-deb -f "$deb" Package)" = mervo ] || fail "Package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version"
[ "$(dpkg-deb -f "$deb" Recommends)" = ffmpeg ] || fail "Recommends: ffmpeg"
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
# From the shared libraries the program and the plug-in link, and the fallback font.
for package in libc6 libstdc++6 libpng16-16 libjpeg62-turbo libfreetype6 libfontconfig1 \
  fonts-dejavu-core; do
  grep -qxF "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
done
if grep -qxF ffmpeg <<<"$depended"; then fail "ffmpeg is a Depends: $depends"; fi
python_module=0
[ -d "$build/lib/python3/dist-packages/mervo" ] && python_module=1
if [ $python_module = 1 ]; then
  for package in python3 python3-numpy; do
    grep -qxF "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
  done
fi

if command -v lintian >/dev/null; then
  lintian_out=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian found errors: $lintian_out"
  echo "lintian: ${lintian_out:-clean}"
fi

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
mervo="$root/usr/bin/mervo"
[ "$("$mervo" --version)" = "mervo $version" ] || fail "mervo --version"
"$mervo" info | grep -qxF "plug-in $root/usr/lib/mervo/mervo.x32" || fail "mervo info"
# The mixers and Kdenlive's descriptions where melt, GStreamer and Kdenlive read with no variable
# set (as mervo info lists the folders it reads when it finds none there, so not where a Mervo is
# installed on this machine).
if [ -f "$build/lib/frei0r-1/mervo_water.so" ] && [ ! -e /usr/lib/frei0r-1/mervo_water.so ]; then
  reads=$(env -u FREI0R_PATH -u XDG_DATA_DIRS "$mervo" info | sed -n 's/^    it reads //p')
  for file in usr/lib/frei0r-1/mervo_water.so usr/share/kdenlive/transitions/mervo_water.xml; do
    [ -f "$root/$file" ] || fail "the package has no /$file"
  done
  grep -q "^/usr/lib/frei0r-1 .*(FREI0R_PATH is unset)" <<<"$reads" || fail "melt's folders: $reads"
  grep -q " /usr/lib/frei0r-1 " <<<"$(sed -n 2p <<<"$reads") " || fail "GStreamer's: $reads"
  grep -q " /usr/share/kdenlive/transitions " <<<"$(sed -n 3p <<<"$reads") " ||
    fail "Kdenlive's folders: $reads"
fi
"$mervo" render Wind "$source_dir/docs/screenshots/water-options.png" \
  "$source_dir/docs/screenshots/fire-options.png" --kind Explosion --duration 200 --fps 10 \
  --quiet -o "$scratch/frames/" || fail "mervo render"
[ -f "$scratch/frames/0002.png" ] && [ -f "$scratch/frames/final.png" ] ||
  fail "render wrote: $(ls "$scratch/frames")"
if [ $python_module = 1 ]; then
  # Where Debian's python3 finds it once installed: /usr/lib/python3/dist-packages.
  found=$(PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 MERVO_PLUGINS= \
    /usr/bin/python3 -c 'import mervo; print(mervo.plugin_path, len(mervo.effects()["Earth"]))') ||
    fail "import mervo from the package"
  [ "$found" = "$root/usr/lib/mervo/mervo.x32 6" ] || fail "the packaged Python module: $found"
fi
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
