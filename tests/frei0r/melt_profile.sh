# Sourced by the client tests: melt_profile FILE WIDTH HEIGHT writes an MLT profile of that size
# at 30 fps with square pixels, progressive (melt needs its description line).
melt_profile() {
  cat >"$1" <<PROFILE
description=$2x$3 30 fps square pixels progressive
frame_rate_num=30
frame_rate_den=1
width=$2
height=$3
progressive=1
sample_aspect_num=1
sample_aspect_den=1
display_aspect_num=$2
display_aspect_den=$3
colorspace=601
PROFILE
}
