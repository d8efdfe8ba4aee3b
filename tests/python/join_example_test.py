"""The PyAV example of docs/python.md, run as it stands on two moving lossless clips made with
ffmpeg: every frame of the join is A's own, then the stills run of its moment's two frames,
then B's own."""
import importlib.util
import os
import pathlib
import re
import shutil
import subprocess
import sys
import unittest

import numpy as np

import mervo
import mervo_testing as testing

FPS, WIDTH, HEIGHT = 10, 96, 64
A_FRAMES, B_FRAMES, DURATION = 20, 15, 500
DOC = pathlib.Path(os.environ["MERVO_DOCS"]) / "python.md"


def example_source():
    """The example's code block: the one that starts with the script's docstring."""
    blocks = re.findall(r"```python\n(.*?)```", DOC.read_text(), re.S)
    scripts = [block for block in blocks if block.startswith('"""join.py')]
    assert len(scripts) == 1, f"{DOC} has {len(scripts)} join.py examples"
    return scripts[0]


# Frame n carries n in its top rows: bit b of n is the red of columns 12b to 12b + 11.
BARCODE = ("format=rgb24,geq="
           "r='if(lt(Y,4),255*bitand(N,pow(2,floor(X/12)))/pow(2,floor(X/12)),r(X,Y))':"
           "g='if(lt(Y,4),0,g(X,Y))':b='if(lt(Y,4),0,b(X,Y))'")


def make_clip(path, frames, filters):
    """A moving clip of ffmpeg's test pattern, its frame numbers in a barcode, FFV1 bgr0: the
    decoder gives back every byte."""
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    f"testsrc2=s={WIDTH}x{HEIGHT}:r={FPS},trim=end_frame={frames}{filters},"
                    f"{BARCODE}", "-c:v", "ffv1", "-pix_fmt", "bgr0", str(path)], check=True)


def frame_number(frame):
    return sum(1 << bit for bit in range(8) if frame[1, bit * 12 + 6, 0] > 127)


def decoded(path):
    """Every frame of a video file as RGB, decoded by ffmpeg itself."""
    raw = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-i", str(path),
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         check=True, capture_output=True).stdout
    return list(np.frombuffer(raw, np.uint8).reshape(-1, HEIGHT, WIDTH, 3))


@unittest.skipIf(mervo.protocol_version < 3,
                 f"{mervo.plugin_path} has no frame_at (protocol version {mervo.protocol_version})")
@unittest.skipIf(not shutil.which("ffmpeg"), "ffmpeg is not installed")
@unittest.skipIf(importlib.util.find_spec("av") is None, "PyAV (python3-av) is not installed")
class JoinExampleTest(unittest.TestCase):
    def test_the_example_joins_two_clips_by_the_rule(self):
        folder = testing.Folder()
        self.addCleanup(folder.close)
        script = folder.path / "join.py"
        script.write_text(example_source())
        a, b, out = (folder.path / name for name in ("a.mkv", "b.mkv", "joined.mkv"))
        make_clip(a, A_FRAMES, "")
        make_clip(b, B_FRAMES, ",negate,hflip")
        sys.path.insert(0, str(folder.path))
        import join

        options = dict(kind="splash", duration=DURATION, seed=0)
        join.join(str(a), str(b), str(out), "Water", codec="ffv1", pix_fmt="bgr0", **options)

        a_frames, b_frames, joined = decoded(a), decoded(b), decoded(out)
        self.assertEqual([frame_number(f) for f in a_frames], list(range(A_FRAMES)))
        self.assertEqual([frame_number(f) for f in b_frames], list(range(B_FRAMES)))
        # The clips move: no frame but for its number repeats the one before it.
        for clip in (a_frames, b_frames):
            self.assertFalse(any(np.array_equal(x[4:], y[4:]) for x, y in zip(clip, clip[1:])))

        shared = DURATION * FPS // 1000  # steps at 0, 100, ... 400 ms
        first = A_FRAMES - shared  # the first frame under the transition
        expected = [(f"A's {n}", a_frames[n]) for n in range(first)]
        for k in range(shared):
            moment = mervo.render("Water", a_frames[first + k], b_frames[k], fps=FPS,
                                  **options)
            expected.append((f"step {k} between A's {first + k} and B's {k}", moment[k]))
        expected += [(f"B's {n}", b_frames[n]) for n in range(shared, B_FRAMES)]
        self.assertEqual(len(joined), A_FRAMES + B_FRAMES - shared)
        for n, ((what, want), frame) in enumerate(zip(expected, joined)):
            self.assertTrue(np.array_equal(frame, want),
                            f"frame {n} is not {what} (its barcode says {frame_number(frame)})")

if __name__ == "__main__":
    testing.main()
