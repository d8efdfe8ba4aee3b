#!/usr/bin/env bash
# Transitions between two moving clips: the mixers in the real clients, and the mervo program's
# join, render and play. Both clips carry their frame number
# (ffmpeg's testsrc2 and testsrc, lossless FFV1 in bgr0). Under a 2 s transition, output frame
# T + k must be frame k of `mervo render` between the two stills of that moment: A's frame T + k
# and B's frame k, with the steps' elapsed times up to k. So both clips play and no frame is lost;
# the same holds when melt renders on four threads, or starts inside the transition (a seek).
# Around the transition a join shows the clips' own frames. Exit 77 when a client is missing.
#   moving_clips_test.sh BUILD_DIR melt|melt-threads|melt-seek|gst|mervo
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
client=$2
case $client in
  gst) needed=gst-launch-1.0 ;;
  mervo) needed=ffprobe ;;
  *) needed=melt ;;
esac
for tool in ffmpeg python3 $needed; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
export FREI0R_PATH=$build/lib/frei0r-1
mervo=$build/bin/mervo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

frames=60 start=60  # the transition: 60 frames from A's frame 60
ffmpeg -v error -f lavfi -i testsrc2=size=320x240:rate=30 -frames:v 120 -c:v ffv1 -pix_fmt bgr0 a.mkv
ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=30 -frames:v 90 -c:v ffv1 -pix_fmt bgr0 b.mkv
. "$here/melt_profile.sh"
melt_profile p320.profile 320 240

# Each case: an effect, the mixer's parameters and the same settings for mervo render.
cases=(
  "water|kind=Circles|--kind|Circles"
  "fire|kind=Burning Page|--kind|Burning Page"
  "wind|kind=Push|--kind|Push"
  "earth|kind=Puzzle|pieces=8x6|--kind|Puzzle|--pieces|8x6"
)
checked="0 1 7 23 38 52 59"  # the steps compared with a stills run of their own

rgb() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1; }
still() {  # still CLIP FRAME PNG
  ffmpeg -v error -y -i "$1" -vf "select=eq(n\,$2)" -frames:v 1 -pix_fmt rgb24 "$3"
}

# The steps' elapsed times: the mixers round k * 1000 / 30, the program takes k * 1000 div 30.
step_time="round(n * 1000 / 30)"
[ "$client" = mervo ] && step_time="n * 1000 // 30"

# check OUT-PATTERN FIRST-INDEX EFFECT RENDER-OPTIONS...: the output's frame for step k is at
# FIRST-INDEX + k.
check() {
  local pattern=$1 first=$2 effect=$3 k
  shift 3
  for k in $checked; do
    still a.mkv $((start + k)) "a$k.png"
    still b.mkv "$k" "b$k.png"
    local elapsed
    elapsed=$(python3 -c "print(','.join(str($step_time) for n in range($k + 1)))")
    "$mervo" render "$effect" "a$k.png" "b$k.png" "$@" --seed 0 --elapsed "$elapsed" \
      -o "ref$k/" --quiet
    local got
    got=$(printf "$pattern" $((first + k)))
    if [ "$(rgb "$got")" != "$(rgb "ref$k/$(printf %04d "$k").png")" ]; then
      echo "FAIL: $client $effect: step $k is not the stills frame of its moment"
      return 1
    fi
    rm -rf "ref$k"
  done
}

status=0
for c in "${cases[@]}"; do
  IFS='|' read -r -a f <<<"$c"
  effect=${f[0]} params=() options=()
  for item in "${f[@]:1}"; do
    if [[ $item == --* || ${#options[@]} -gt 0 && ${options[-1]} == --* && $item != *=* ]]; then
      options+=("$item")
    else
      params+=("$item")
    fi
  done
  rm -rf out && mkdir out
  case $client in
    melt | melt-threads | melt-seek)
      extra="real_time=-1"
      first=$((start + 1))  # melt numbers its image files from 1
      [ "$client" = melt-threads ] && extra="real_time=-4"
      if [ "$client" = melt-seek ]; then
        extra="real_time=-1 in=$((start + 30))"  # the render begins 30 frames into the run
        first=-29  # its first image file is step 30
        checked="30 31 45 59"
      fi
      melt -quiet -profile p320.profile a.mkv -track -blank $((start - 1)) b.mkv \
        -transition "frei0r.mervo_$effect" in=$start out=$((start + frames - 1)) a_track=0 \
        b_track=1 "${params[@]}" -consumer avformat:out/f%04d.png vcodec=png pix_fmt=rgb24 \
        mlt_image_format=rgb $extra >"$effect.log" 2>&1 || { cat "$effect.log"; status=1; continue; }
      check out/f%04d.png $first "$effect" "${options[@]}" || status=1
      ;;
    gst)
      # Both clips from their own decoders, A from its frame 60, B from its start.
      gst_params=()
      for p in "${params[@]}"; do gst_params+=("${p%%=*}=${p#*=}"); done
      ffmpeg -v error -y -i a.mkv -vf "select=gte(n\,$start),setpts=N/30/TB" -c:v ffv1 -pix_fmt bgr0 \
        a_tail.mkv
      gst-launch-1.0 -q "frei0r-mixer-mervo-$effect" name=m "${gst_params[@]}" ! videoconvert ! \
        video/x-raw,format=RGB ! pngenc ! multifilesink location=out/f%04d.png \
        filesrc location=a_tail.mkv ! matroskademux ! avdec_ffv1 ! videoconvert ! m.sink_0 \
        filesrc location=b.mkv ! matroskademux ! avdec_ffv1 ! videoconvert ! m.sink_1 \
        >"$effect.log" 2>&1 || { cat "$effect.log"; status=1; continue; }
      check out/f%04d.png 0 "$effect" "${options[@]}" || status=1
      ;;
    mervo)
      # join: A alone for frames 0-59, the transition over A's 60-119 and B's 0-59, then B on.
      kind=${options[1]}
      "$mervo" join a.mkv b.mkv --transition "$effect:$kind" "${options[@]:2}" --duration 2000 \
        --seed 0 --save-movie movie.json -o out/ --quiet
      check out/%04d.png $start "$effect" "${options[@]}" || status=1
      for n in 0 59; do
        still a.mkv $n own.png
        [ "$(rgb "$(printf out/%04d.png $n)")" = "$(rgb own.png)" ] ||
          { echo "FAIL: join $effect: frame $n is not A's own"; status=1; }
      done
      for n in 120 149; do
        still b.mkv $((n - 60)) own.png
        [ "$(rgb "$(printf out/%04d.png $n)")" = "$(rgb own.png)" ] ||
          { echo "FAIL: join $effect: frame $n is not B's own"; status=1; }
      done
      [ "$(ls out | wc -l)" = 150 ] || { echo "FAIL: join $effect: not 150 frames"; status=1; }
      # play of the saved movie gives the join's frames.
      "$mervo" play movie.json --seed 0 -o played/ --quiet
      for n in 0 61 100 149; do
        [ "$(rgb "$(printf out/%04d.png $n)")" = "$(rgb "$(printf played/%04d.png $n)")" ] ||
          { echo "FAIL: play $effect: frame $n is not the join's"; status=1; }
      done
      # render: FROM plays its last 2 s (from its frame 60), TO from its start.
      rm -rf out && "$mervo" render "$effect" a.mkv b.mkv "${options[@]}" --duration 2000 \
        --seed 0 -o out/ --quiet
      check out/%04d.png 0 "$effect" "${options[@]}" || status=1
      rm -rf out played
      ;;
  esac
  [ "$status" = 0 ] && echo "ok: $client $effect"
done
exit $status
