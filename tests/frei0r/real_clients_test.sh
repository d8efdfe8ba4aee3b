#!/usr/bin/env bash
# The mixers in the real clients: melt and gst-launch-1.0 render a transition between two
# pictures, and every frame equals mervo render's frame for the same settings, seed and
# elapsed times, pixel for pixel (both decoded to RGB by ffmpeg). Exit 77 when a client is
# missing.
#   real_clients_test.sh BUILD_DIR melt|melt-threads|melt-two|melt-progress|gst
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
client=$2
for tool in ffmpeg python3 "$([ "$client" = gst ] && echo gst-launch-1.0 || echo melt)"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
export FREI0R_PATH=$build/lib/frei0r-1
mervo=$build/bin/mervo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Two flat-coloured 320 x 240 pictures with a stripe each, and a drop for Water's cast.
python3 - <<'PY'
import struct, zlib
def png(name, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
png("a.png", 320, 240, lambda x, y: (200, 10 + y // 2, 20) if x % 64 > 8 else (250, 250, 250))
png("b.png", 320, 240, lambda x, y: (10, 20 + x // 3, 200) if y % 48 > 6 else (0, 0, 0))
png("drop.png", 32, 32, lambda x, y: (255, 255, 255) if (x - 16) ** 2 + (y - 16) ** 2 < 200 else (0, 0, 0))
PY
. "$here/melt_profile.sh"
melt_profile p320.profile 320 240

frames=60  # 2 s at 30 fps
elapsed=$(python3 -c "print(','.join(str(int(n * 1000 / 30 + 0.5)) for n in range($frames)))")

# Each case: an effect, the mixer's parameters and the same settings for mervo render.
cases=(
  "water|kind=Rain 2|cast=$work/drop.png|--kind|Rain 2|--cast|$work/drop.png"
  "fire|kind=Burning Page|start_color=#20FF40|--kind|Burning Page|--start-color|#20FF40"
  "wind|kind=Explosion|--kind|Explosion"
  "earth|kind=Puzzle|pieces=8x6|border=1|--kind|Puzzle|--pieces|8x6|--border"
)

raw() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1; }

# The RGB bytes of COUNT numbered frames from START: DIR/PATTERN (ffmpeg's image sequence).
raw_frames() {
  ffmpeg -v error -start_number "$3" -i "$1/$2" -frames:v "$4" -f rawvideo -pix_fmt rgb24 -
}

# same_frames A-DIR A-PATTERN A-START B-DIR B-PATTERN B-START COUNT WHAT: the frames agree, or
# the first that does not is named.
same_frames() {
  raw_frames "$1" "$2" "$3" "$7" >a.rgb
  raw_frames "$4" "$5" "$6" "$7" >b.rgb
  local frame_bytes=$((320 * 240 * 3)) at
  [ "$(stat -c %s a.rgb)" = $(($7 * frame_bytes)) ] || { echo "FAIL: $8: frames missing"; return 1; }
  at=$(cmp a.rgb b.rgb | sed -n 's/.* byte \([0-9]*\).*/\1/p')
  [ -z "$at" ] && cmp -s a.rgb b.rgb && return 0
  echo "FAIL: $8: frame $(((${at:-1} - 1) / frame_bytes)) differs"
  return 1
}

# compare DIR FIRST REF: DIR/f%04d.png from FIRST on against mervo's frames, then the frame after.
compare() {
  local dir=$1 first=$2 ref=$3
  same_frames "$dir" f%04d.png "$first" "$ref" %04d.png 0 "$frames" "$dir against $ref" || return 1
  if [ "$(raw "$dir/$(printf f%04d.png $((first + frames)))")" != "$(raw "$ref/final.png")" ]; then
    echo "FAIL: $dir: the frame after the transition is not the new picture"; return 1
  fi
}

reference() {  # reference DIR EFFECT RENDER-OPTIONS...
  local dir=$1 effect=$2; shift 2
  "$mervo" render "$effect" a.png b.png "$@" --seed 0 --elapsed "$elapsed" -o "$dir/" --quiet
}

melt_out() {  # melt_out DIR EXTRA-CONSUMER-PROPERTIES -- TIMELINE...
  local dir=$1 extra=$2; shift 2
  mkdir -p "$dir"
  melt -quiet -profile p320.profile "$@" -consumer "avformat:$dir/f%04d.png" vcodec=png \
    pix_fmt=rgb24 mlt_image_format=rgb $extra >"$dir.log" 2>&1 || { cat "$dir.log"; return 1; }
}

status=0
for c in "${cases[@]}"; do
  [ "$client" = melt-progress ] && break
  IFS='|' read -r -a f <<<"$c"
  effect=${f[0]}
  params=() options=()
  for item in "${f[@]:1}"; do
    if [[ $item == --* || ${#options[@]} -gt 0 && ${options[-1]} == --* && $item != *=* ]]; then
      options+=("$item")
    else
      params+=("$item")
    fi
  done
  reference "ref_$effect" "$effect" "${options[@]}"
  case $client in
    melt | melt-threads)
      extra=$([ "$client" = melt-threads ] && echo real_time=-3 || echo real_time=-1)
      melt_out "out_$effect" "$extra out=$frames" a.png out=99 -track b.png out=99 \
        -transition "frei0r.mervo_$effect" in=0 out=$((frames - 1)) a_track=0 b_track=1 "${params[@]}"
      compare "out_$effect" 1 "ref_$effect" || status=1
      ;;
    gst)
      gst_params=()
      for p in "${params[@]}"; do gst_params+=("${p%%=*}=${p#*=}"); done
      mkdir -p "out_$effect"
      gst-launch-1.0 -q "frei0r-mixer-mervo-$effect" name=m "${gst_params[@]}" ! videoconvert ! \
        pngenc ! multifilesink location="out_$effect/f%04d.png" \
        filesrc location=a.png ! pngdec ! videoconvert ! imagefreeze num-buffers=$((frames + 1)) ! \
        video/x-raw,framerate=30/1 ! m.sink_0 \
        filesrc location=b.png ! pngdec ! videoconvert ! imagefreeze num-buffers=$((frames + 1)) ! \
        video/x-raw,framerate=30/1 ! m.sink_1 >"out_$effect.log" 2>&1 || { cat "out_$effect.log"; status=1; continue; }
      compare "out_$effect" 0 "ref_$effect" || status=1
      ;;
  esac
  [ "$status" = 0 ] && [[ $client != melt-two && $client != melt-progress ]] && echo "ok: $client $effect"
done

if [ "$client" = melt ]; then
  # Rendering only frames 30 to 59: the first request lands mid-run and replays it; each frame
  # equals the straight run's.
  melt_out jump "real_time=-1 in=30 out=$((frames - 1))" a.png out=99 -track b.png out=99 \
    -transition frei0r.mervo_fire in=0 out=$((frames - 1)) a_track=0 b_track=1 \
    "kind=Burning Page" "start_color=#20FF40"
  same_frames jump f%04d.png 1 ref_fire %04d.png 30 $((frames - 30)) "frames after a jump" ||
    status=1
  [ "$status" = 0 ] && echo "ok: a jump into the run"
  # Easing: the mixer maps each step's elapsed time as mervo render --easing does.
  reference ref_eased wind --kind Explosion --easing ease-in-out
  melt_out eased "real_time=-1 out=$frames" a.png out=99 -track b.png out=99 \
    -transition frei0r.mervo_wind in=0 out=$((frames - 1)) a_track=0 b_track=1 kind=Explosion \
    easing=ease-in-out
  compare eased 1 ref_eased || status=1
  [ "$status" = 0 ] && echo "ok: easing"
fi

if [ "$client" = melt-two ]; then
  # Two Mervo transitions on one timeline, Water and then Earth, each from its own start: their
  # frames are each one's alone, also when three threads render frames in any order.
  melt_out two "real_time=-3 out=$((90 + frames))" a.png out=199 -track b.png out=199 \
    -transition frei0r.mervo_water in=0 out=$((frames - 1)) a_track=0 b_track=1 \
    "kind=Rain 2" "cast=$work/drop.png" \
    -transition frei0r.mervo_earth in=90 out=$((90 + frames - 1)) a_track=0 b_track=1 \
    kind=Puzzle pieces=8x6 border=1
  compare two 1 ref_water || status=1
  compare two 91 ref_earth || status=1
  [ "$status" = 0 ] && echo "ok: two transitions on one timeline"
fi
if [ "$client" = melt-progress ]; then
  # As Kdenlive drives a composition: the progress animated from 0 to 1 over its 45 frames and
  # the step learned from the calls; three threads.
  melt_out progress "real_time=-3 out=45" a.png out=99 -track b.png out=99 \
    -transition frei0r.mervo_earth in=0 out=44 a_track=0 b_track=1 kind=1 \
    "progress=0=0;44=1" use_progress=1 fps=auto
  frames=44  # the 45th has progress 1: the new picture
  elapsed=$(python3 -c "print(','.join(str(int(n / 44 * 2000 + 0.5)) for n in range(44)))")
  reference ref_progress earth --kind 1
  compare progress 1 ref_progress || status=1
  [ "$status" = 0 ] && echo "ok: progress animated over a composition"
fi
exit $status
