#!/usr/bin/env bash
# Joins two 1080p 30 fps clips of 10 s with a 1 s transition into an mp4, once with `mervo join`
# and once with ffmpeg's own xfade + acrossfade, with the same encoder settings (libx264 preset
# fast, crf 18, yuv420p; AAC 192k), side by side in one run, for each transition asked for (by
# default Water "splash", Fire "Real Fire", Wind "Explosion" and Earth "Puzzle"); then the peak
# memory of a join of three such clips. Prints the wall times, their ratios and the peak RSS,
# and a Markdown table of the ratios at the end. With ENCODE=1 it also times x264 alone on each
# output's frames (the same settings, from a lossless copy of them): what the encoder spends on
# the transition's pictures, apart from the join's own work.
#   [REPEAT=3] [ENCODE=1] bench/join_vs_xfade.sh [BUILD_DIR (build/release)]
#                                     [WORK_DIR (a temporary folder)] [EFFECT:KIND ...]
set -euo pipefail

build=${1:-build/release}
work=${2:-$(mktemp -d)}
shift $(($# < 2 ? $# : 2))
if [ $# -gt 0 ]; then
  transitions=("$@")
else
  transitions=("Water:splash" "Fire:Real Fire" "Wind:Explosion" "Earth:Puzzle")
fi
mervo=$(realpath "$build/bin/mervo")
mkdir -p "$work"
cd "$work"

# Test clips: moving test patterns with a tone each, made once.
make_clip() {
  [ -f "$1" ] || ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=s=1920x1080:r=30:d=10" -f lavfi -i "sine=f=$2:d=10:r=48000" \
    -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p -c:a aac -b:a 192k -shortest "$1"
}
make_clip a.mp4 440
make_clip b.mp4 660
make_clip c.mp4 550

# Wall time in seconds of a command, and its own peak RSS (VmHWM, the command's process alone,
# not the encoders it starts); the largest of its children's peaks comes from GNU time.
measure() {
  local label=$1
  shift
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "%e %M" -o time.txt "$@" &
  else  # without GNU time (Debian package "time"): the wall time only
    (start=$(date +%s.%N); "$@"; awk -v s="$start" -v e="$(date +%s.%N)" \
      'BEGIN { printf "%.2f ?\n", e - s }' > time.txt) &
  fi
  local timer=$! pid="" hwm=0
  while kill -0 "$timer" 2>/dev/null; do
    [ -n "$pid" ] || pid=$(pgrep -P "$timer" | head -1)
    if [ -n "$pid" ] && [ -r "/proc/$pid/status" ]; then
      hwm=$(awk -v h="$hwm" '/VmHWM/ { print ($2 > h ? $2 : h) }' "/proc/$pid/status" 2>/dev/null || echo "$hwm")
    fi
    sleep 0.05
  done
  wait "$timer"
  read -r seconds children < time.txt
  echo "$label: ${seconds} s; peak RSS ${children} kB (the largest process of its tree); its own process ${hwm:-?} kB" >&2
  echo "$seconds"
}

# The machine may be busy with other work: the two run in turns, REPEAT times (3), and the
# medians are compared.
repeat=${REPEAT:-3}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
xfade_graph="[0:v][1:v]xfade=transition=fade:duration=1:offset=9[v];[0:a][1:a]acrossfade=d=1[a]"

# The median wall time of x264 encoding a lossless video's frames with the bench's settings.
encode_alone() {
  local times=()
  for ((i = 0; i < repeat; ++i)); do
    times+=("$(measure "x264 alone on $1" ffmpeg -hide_banner -loglevel error -y -i "$1" -map 0:v \
      -c:v libx264 -preset fast -crf 18 -pix_fmt yuv420p -movflags +faststart alone.mp4)")
  done
  median "${times[@]}"
}
if [ "${ENCODE:-0}" = 1 ]; then
  ffmpeg -hide_banner -loglevel error -y -i a.mp4 -i b.mp4 -filter_complex "$xfade_graph" \
    -map "[v]" -map "[a]" -c:v libx264 -preset fast -crf 0 -pix_fmt yuv420p -c:a aac \
    xfade-lossless.mkv
  xfade_alone=$(encode_alone xfade-lossless.mkv)
fi
rows=() encode_rows=()
for transition in "${transitions[@]}"; do
  echo "== $transition" >&2
  mervo_times=() xfade_times=()
  for ((i = 0; i < repeat; ++i)); do
    mervo_times+=("$(measure "mervo join    " "$mervo" --quiet join a.mp4 b.mp4 \
      --transition "$transition" --duration 1000 -o mervo.mp4)")
    xfade_times+=("$(measure "ffmpeg xfade  " ffmpeg -hide_banner -loglevel error -y -i a.mp4 -i b.mp4 \
      -filter_complex "$xfade_graph" -map "[v]" -map "[a]" -c:v libx264 -preset fast -crf 18 \
      -pix_fmt yuv420p -c:a aac -b:a 192k -movflags +faststart xfade.mp4)")
  done
  mervo_s=$(median "${mervo_times[@]}")
  xfade_s=$(median "${xfade_times[@]}")
  ratio=$(awk -v a="$mervo_s" -v b="$xfade_s" 'BEGIN { printf "%.3f", a / b }')
  echo "$transition, median of $repeat: mervo join ${mervo_s} s, ffmpeg xfade ${xfade_s} s"
  echo "ratio mervo / ffmpeg: $ratio"
  for f in mervo.mp4 xfade.mp4; do
    echo "$f: $(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$f") s"
  done
  rows+=("| $transition | $mervo_s | $xfade_s | $ratio |")
  if [ "${ENCODE:-0}" = 1 ]; then
    # --crf 0: x264 keeps every byte of the yuv420p frames it is given.
    "$mervo" --quiet join a.mp4 b.mp4 --transition "$transition" --duration 1000 --crf 0 \
      -o mervo-lossless.mkv
    mervo_alone=$(encode_alone mervo-lossless.mkv)
    encode_rows+=("| $transition | $mervo_alone | $xfade_alone | $(awk -v a="$mervo_alone" \
      -v b="$xfade_alone" 'BEGIN { printf "%.3f", a / b }') |")
  fi
done
echo
echo "| transition | mervo join s | ffmpeg xfade s | mervo / xfade |"
echo "|---|---:|---:|---:|"
printf '%s\n' "${rows[@]}"
echo
if [ "${ENCODE:-0}" = 1 ]; then
  echo "| transition | x264 alone on the join's frames s | on xfade's s | join's / xfade's |"
  echo "|---|---:|---:|---:|"
  printf '%s\n' "${encode_rows[@]}"
  echo
fi
measure "mervo join of three clips" "$mervo" --quiet join a.mp4 b.mp4 c.mp4 \
  --transition "${transitions[0]}" --duration 1000 -o three.mp4 > /dev/null
