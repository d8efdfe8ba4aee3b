#!/usr/bin/env bash
# An installation under the user's own prefix (make install PREFIX=$HOME/.local), as video
# editors see it: melt and GStreamer do not look in ~/.local/lib/frei0r-1, and mervo info says so
# and what to do; installed with the mixers linked into ~/.frei0r-1/lib (LINK_FREI0R=1), the real
# melt and GStreamer find them and melt renders a transition; the FREI0R_PATH mervo info gives
# finds them too and keeps MLT's own folders; Kdenlive's descriptions land in the folder it reads.
# A scratch HOME throughout, so nothing of the user's is touched.
#
#   editors_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export HOME="$scratch/home" XDG_CACHE_HOME="$scratch/cache"
unset FREI0R_PATH XDG_DATA_HOME XDG_DATA_DIRS MERVO_PLUGINS MERVO_LINK_FREI0R
prefix="$HOME/.local"
mkdir -p "$HOME"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -f "$prefix/lib/frei0r-1/mervo_water.so" ] || { echo "SKIP: the mixers are not built"; exit 77; }
mervo="$prefix/bin/mervo"
editors() { "$mervo" info | sed -n '/^video editors:/,$p'; }
# Mervo's mixers already installed in a system folder would be found anyway.
system_mixers=$(ls /usr/lib/frei0r-1/mervo_*.so /usr/local/lib/frei0r-1/mervo_*.so 2>/dev/null || true)

info=$(editors)
grep -qxF "  Kdenlive: the compositions in $prefix/share/kdenlive/transitions" <<<"$info" ||
  fail "Kdenlive's folder under ~/.local: $info"
if [ -z "$system_mixers" ]; then
  grep -qxF "  melt and Kdenlive (MLT): no mixers" <<<"$info" || fail "unlinked, melt: $info"
  grep -qxF "  GStreamer: no mixers" <<<"$info" || fail "unlinked, GStreamer: $info"
  if command -v melt >/dev/null && melt -query transitions 2>/dev/null | grep -q mervo; then
    fail "melt finds the unlinked mixers, which mervo info says it does not"
  fi
fi

# The FREI0R_PATH that mervo info suggests: the mixers' folder, then every folder MLT and
# GStreamer read without one (each reads FREI0R_PATH's folders alone).
path=$(sed -n 's/.*set FREI0R_PATH=//p' <<<"$info" | head -1)
[ -n "$path" ] || [ -n "$system_mixers" ] || fail "mervo info suggests no FREI0R_PATH: $info"
if [ -n "$path" ]; then
  for folder in "$prefix/lib/frei0r-1" /usr/lib/frei0r-1 /usr/lib64/frei0r-1 \
    /opt/local/lib/frei0r-1 /usr/local/lib/frei0r-1 "$HOME/.frei0r-1/lib" \
    /usr/lib/x86_64-linux-gnu/frei0r-1 /usr/lib32/frei0r-1 /usr/local/lib32/frei0r-1 \
    /usr/local/lib64/frei0r-1; do
    grep -qF ":$folder:" <<<":$path:" || fail "FREI0R_PATH=$path leaves out $folder"
  done
  if command -v melt >/dev/null; then
    FREI0R_PATH=$path melt -query transitions 2>/dev/null | grep -q 'frei0r.mervo_water' ||
      fail "melt does not find the mixers with FREI0R_PATH=$path"
  fi
  if command -v gst-inspect-1.0 >/dev/null; then
    FREI0R_PATH=$path gst-inspect-1.0 frei0r-mixer-mervo-water >/dev/null 2>&1 ||
      fail "GStreamer does not find the mixers with FREI0R_PATH=$path"
  fi
fi

# Something in the way that is not a link is kept, and the install says so.
mkdir -p "$HOME/.frei0r-1/lib"
echo "someone's own file" >"$HOME/.frei0r-1/lib/mervo_fire.so"
if MERVO_LINK_FREI0R=1 cmake --install "$build" --prefix "$prefix" >"$scratch/in_the_way.log" 2>&1
then
  fail "linking over a file that is not a link succeeded"
fi
tr -s ' \n' ' ' <"$scratch/in_the_way.log" | grep -qF "mervo_fire.so is not a link; nothing was linked" ||
  fail "$(cat "$scratch/in_the_way.log")"
[ ! -e "$HOME/.frei0r-1/mervo" ] && [ "$(ls "$HOME/.frei0r-1/lib")" = mervo_fire.so ] ||
  fail "linked in part: $(ls -R "$HOME/.frei0r-1")"
[ "$(cat "$HOME/.frei0r-1/lib/mervo_fire.so")" = "someone's own file" ] || fail "the file was replaced"
rm "$HOME/.frei0r-1/lib/mervo_fire.so"

# Linked, twice (a reinstall replaces its own links).
for round in 1 2; do
  MERVO_LINK_FREI0R=1 cmake --install "$build" --prefix "$prefix" >"$scratch/link.log" 2>&1 ||
    fail "install with the links (round $round): $(cat "$scratch/link.log")"
done
for effect in water fire wind earth; do
  [ "$(readlink "$HOME/.frei0r-1/lib/mervo_$effect.so")" = "$prefix/lib/frei0r-1/mervo_$effect.so" ] ||
    fail "~/.frei0r-1/lib/mervo_$effect.so: $(ls -l "$HOME/.frei0r-1/lib")"
done
info=$(editors)
grep -qxF "  melt and Kdenlive (MLT): the mixers in $HOME/.frei0r-1/lib" <<<"$info" ||
  [ -n "$system_mixers" ] || fail "linked, melt: $info"
grep -qxF "  GStreamer: the mixers in $HOME/.frei0r-1/lib" <<<"$info" ||
  [ -n "$system_mixers" ] || fail "linked, GStreamer: $info"

if command -v melt >/dev/null && command -v ffmpeg >/dev/null; then
  # The linked mixer loads the installed plug-in and draws: frame 5 of 10 is neither the first
  # (the old picture) nor the last (the new one); without the mixer all three would be alike.
  ffmpeg -v error -f lavfi -i color=c=0xC81414:s=64x48 -frames:v 1 "$scratch/a.png"
  ffmpeg -v error -f lavfi -i color=c=0x1414C8:s=64x48 -frames:v 1 "$scratch/b.png"
  melt -quiet "$scratch/a.png" out=9 -track "$scratch/b.png" out=9 \
    -transition frei0r.mervo_water in=0 out=9 a_track=0 b_track=1 kind=6 \
    -consumer "avformat:$scratch/f%02d.png" vcodec=png pix_fmt=rgb24 mlt_image_format=rgb \
    real_time=-1 >"$scratch/melt.log" 2>&1 || fail "melt: $(cat "$scratch/melt.log")"
  if grep -q 'mervo_water:' "$scratch/melt.log"; then fail "$(cat "$scratch/melt.log")"; fi
  rgb() { ffmpeg -v error -i "$scratch/$1" -f rawvideo -pix_fmt rgb24 - | md5sum; }
  middle=$(rgb f06.png)
  [ "$middle" != "$(rgb f01.png)" ] && [ "$middle" != "$(rgb f10.png)" ] ||
    fail "melt draws no transition through the linked mixer"
fi
if command -v gst-inspect-1.0 >/dev/null; then
  gst-inspect-1.0 frei0r-mixer-mervo-earth >/dev/null 2>&1 ||
    fail "GStreamer does not find the linked mixers"
fi
# With FREI0R_PATH set, MLT and GStreamer read its folders instead of their own, as mervo info
# says and as the real clients do: the linked mixers in ~/.frei0r-1/lib are not found.
elsewhere="$scratch/elsewhere"
mkdir -p "$elsewhere"
info=$(FREI0R_PATH=$elsewhere editors)
[ "$(grep -cxF "    it reads $elsewhere (FREI0R_PATH's folders only)" <<<"$info")" = 2 ] ||
  fail "MLT and GStreamer with FREI0R_PATH: $info"
if FREI0R_PATH=$elsewhere melt -query transitions 2>/dev/null | grep -q mervo; then
  fail "melt reads ~/.frei0r-1/lib although FREI0R_PATH is set"
fi
if FREI0R_PATH=$elsewhere gst-inspect-1.0 frei0r-mixer-mervo-earth >/dev/null 2>&1; then
  fail "GStreamer reads ~/.frei0r-1/lib although FREI0R_PATH is set"
fi
# Kdenlive's folders follow the XDG variables.
info=$(XDG_DATA_HOME=$elsewhere XDG_DATA_DIRS=$prefix/share editors)
grep -qxF "  Kdenlive: the compositions in $prefix/share/kdenlive/transitions" <<<"$info" ||
  fail "Kdenlive with XDG_DATA_DIRS: $info"
echo "editors: every check passed"
