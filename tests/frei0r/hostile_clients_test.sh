#!/usr/bin/env bash
# Hostile files as a mixer's cast in the real clients: a folder, devices, a named pipe, a huge
# sparse file, a file whose reading fails, one without permission, and under an address-space
# limit a file too large for it. The client exits 0 with every frame the incoming picture and
# the mixer's message naming the file; no crash, no hang. Exit 77 when a client is missing.
#   hostile_clients_test.sh BUILD_DIR melt|gst
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
client=$2
for tool in ffmpeg python3 "$([ "$client" = gst ] && echo gst-launch-1.0 || echo melt)"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
export FREI0R_PATH=$build/lib/frei0r-1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
import struct, zlib
def png(name, w, h, rgb):
    rows = b"".join(b"\0" + bytes(rgb) * w for _ in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
png("a.png", 160, 120, (200, 40, 20))
png("b.png", 160, 120, (20, 60, 210))
# The header of a 1 x 1 PNG, then 3 GB of nothing (sparse).
with open("huge.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
    f.truncate(3 << 30)
PY
mkfifo pipe.png
. "$here/melt_profile.sh"
melt_profile p160.profile 160 120

casts=("folder|$work" "device|/dev/zero" "endless device|/dev/urandom" "named pipe|$work/pipe.png"
       "3 GB sparse file|$work/huge.png" "a file whose reading fails|/proc/self/mem")
printf '\x89PNG' >locked.png && chmod 000 locked.png
# Root reads any file: then the client runs as "nobody", who cannot, where nobody can reach the
# mixers.
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if [ "$(id -u)" != 0 ]; then
  casts+=("unreadable file|$work/locked.png")
elif chmod 755 "$work" && "${nobody[@]}" test -r "$FREI0R_PATH/mervo_wind.so" -a -r b.png; then
  casts+=("unreadable file, as nobody|$work/locked.png")
else
  echo "note: running as root, and nobody cannot reach $FREI0R_PATH: the unreadable file is left out"
fi

frames=10
rgb() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1; }
incoming=$(rgb b.png)

# run_client OUT CAST: the client renders the transition with CAST into OUT/; answers its status.
run_client() {
  local out=$1 cast=$2
  mkdir -p "$out" && chmod 777 "$out"
  case $client in
    melt)
      timeout 120 "${as_user[@]}" melt -quiet -profile p160.profile a.png out=99 -track b.png out=99 \
        -transition frei0r.mervo_wind in=0 out=$((frames - 1)) a_track=0 b_track=1 kind=Sand \
        "cast=$cast" -consumer "avformat:$out/f%04d.png" vcodec=png pix_fmt=rgb24 \
        mlt_image_format=rgb real_time=-1 out=$((frames - 1)) >"$out.log" 2>&1
      ;;
    gst)
      timeout 120 "${as_user[@]}" gst-launch-1.0 -q frei0r-mixer-mervo-wind name=m kind=Sand "cast=$cast" ! \
        videoconvert ! pngenc ! multifilesink location="$out/f%04d.png" \
        filesrc location=a.png ! pngdec ! videoconvert ! imagefreeze num-buffers=$frames ! \
        video/x-raw,framerate=30/1 ! m.sink_0 \
        filesrc location=b.png ! pngdec ! videoconvert ! imagefreeze num-buffers=$frames ! \
        video/x-raw,framerate=30/1 ! m.sink_1 >"$out.log" 2>&1
      ;;
  esac
}

# check NAME OUT CAST CODE: exit 0, every frame the incoming picture, a message naming the cast.
check() {
  local name=$1 out=$2 cast=$3 code=$4 count=0 f
  if [ "$code" != 0 ]; then
    echo "FAIL: $client, cast $name: exit status $code"; cat "$out.log"; return 1
  fi
  for f in "$out"/f*.png; do
    count=$((count + 1))
    [ "$(rgb "$f")" = "$incoming" ] || { echo "FAIL: $client, cast $name: $f is not the incoming picture"; cat "$out.log"; return 1; }
  done
  [ "$count" -ge $((frames - 1)) ] || { echo "FAIL: $client, cast $name: $count frames"; cat "$out.log"; return 1; }
  grep -qF "$cast (cast)" "$out.log" || { echo "FAIL: $client, cast $name: no message naming it"; cat "$out.log"; return 1; }
  echo "ok: $client, cast $name"
}

status=0
for c in "${casts[@]}"; do
  name=${c%%|*} cast=${c#*|}
  out="out_${name//[ ,]/_}"
  as_user=()
  [[ $name == *"as nobody" ]] && as_user=("${nobody[@]}")
  code=0
  run_client "$out" "$cast" || code=$?
  check "$name" "$out" "$cast" "$code" || status=1
done

# Under an address-space limit (a child of this shell with RLIMIT_AS): a 4 GB file whose header
# claims a 32768 x 32768 picture, as large as a picture file may be, refused for the memory it
# would need. Two malloc arenas: the client's threads would each reserve 64 MB of the limit.
python3 - <<'PY'
import struct
with open("claims.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">IIBBBBB", 32768, 32768, 8, 2, 0, 0, 0))
    f.truncate(4 << 30)
PY
as_user=()
code=0
(ulimit -v $((3 * 1024 * 1024)) && export MALLOC_ARENA_MAX=2 &&
  run_client out_limited "$work/claims.png") || code=$?
grep -q "this process can have" out_limited.log ||
  { echo "FAIL: $client: the limited run was not refused for its memory"; status=1; }
check "4 GB file of a 32768 x 32768 picture, in 3 GB of address space" out_limited \
  "$work/claims.png" "$code" || status=1
exit $status
