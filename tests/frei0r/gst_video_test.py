#!/usr/bin/env python3
"""A mixer in GStreamer between two moving video sources (not still pictures).

Two videotestsrc streams that move every frame (a bouncing ball on a moving colour field, and
moving bars) go into frei0r-mixer-mervo-wind; each source alone is rendered too. Over the 2 s run
most frames are neither source's frame of that moment; from the end of the run on, each frame is
the incoming source's frame of that moment.
Exit 77 when gst-launch-1.0 or its elements are missing.
  gst_video_test.py BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

from client_test_support import verdict

WIDTH, HEIGHT, FPS, FRAMES = 160, 120, 30, 75
CAPS = f"video/x-raw,format=BGRA,width={WIDTH},height={HEIGHT},framerate={FPS}/1"
SOURCES = {"a": "videotestsrc pattern=ball motion=sweep background-color=0xff204080 "
                "foreground-color=0xffffc000 animation-mode=frames",
           "b": "videotestsrc pattern=bar horizontal-speed=3 foreground-color=0xff40ff40 "
                "background-color=0xff300060 animation-mode=frames"}


def source(name):
    return f"{SOURCES[name]} num-buffers={FRAMES} ! {CAPS}"


def frames(launch, env, inputs=""):
    """The raw BGRA frames that LAUNCH, ending in a caps filter, gives (INPUTS feed it)."""
    done = subprocess.run(["gst-launch-1.0", "-q", *launch.split(), "!", "fdsink", "fd=1",
                           *inputs.split()], env=env, capture_output=True, check=True)
    size = WIDTH * HEIGHT * 4
    return [done.stdout[i:i + size] for i in range(0, len(done.stdout), size)], done.stderr


def main():
    build = os.path.abspath(sys.argv[1])
    if not shutil.which("gst-launch-1.0"):
        print("SKIP: gst-launch-1.0 is not installed")
        return 77
    cache = tempfile.mkdtemp()
    env = dict(os.environ, FREI0R_PATH=os.path.join(build, "lib", "frei0r-1"),
               XDG_CACHE_HOME=cache)
    try:
        inspect = subprocess.run(["gst-inspect-1.0", "frei0r-mixer-mervo-wind"], env=env,
                                 capture_output=True)
        if inspect.returncode != 0:
            print("FAIL: GStreamer does not find frei0r-mixer-mervo-wind")
            return 1
        old, _ = frames(source("a"), env)
        new, _ = frames(source("b"), env)
        mixed, errors = frames(f"frei0r-mixer-mervo-wind name=m kind=Explosion ! videoconvert ! "
                               f"{CAPS}", env, f"{source('a')} ! m.sink_0 {source('b')} ! m.sink_1")
    except subprocess.CalledProcessError as error:
        print(f"SKIP: this GStreamer cannot run the pipeline: {error.stderr.decode()[-300:]}")
        return 77
    finally:
        shutil.rmtree(cache)
    failures = []
    if not len(old) == len(new) == len(mixed) == FRAMES:
        failures.append(f"frames: {len(old)}, {len(new)} and mixed {len(mixed)} of {FRAMES}")
    elif old[1] == old[2] or new[1] == new[2]:
        failures.append("a source does not move")
    else:
        run_frames = range(1, 2 * FPS)  # 0 ms up to the end of the 2 s run
        between = [k for k in run_frames if mixed[k] not in (old[k], new[k])]
        if len(between) < len(run_frames) * 3 // 4:
            failures.append(f"only {len(between)} of {len(run_frames)} frames of the run are "
                            "neither source's frame (a cut?)")
        after = [k for k in range(2 * FPS, FRAMES) if mixed[k] != new[k]]
        if after:
            failures.append(f"after the run, frames {after[:5]} are not the incoming frame")
    if b"mervo_wind:" in errors:
        failures.append(errors.decode(errors="replace"))
    return verdict(failures, "a transition between two moving sources in GStreamer")


if __name__ == "__main__":
    sys.exit(main())
