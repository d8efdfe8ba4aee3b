"""What the Python module's tests share: small pictures whose every byte is known, the mervo
program run on them, its PNG frames read back, and unittest's run with ctest's skip code."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

import mervo

PROGRAM = os.environ["MERVO_PROGRAM"]
# The exit status ctest counts as skipped.
SKIPPED = 77


def picture(width, height, seed):
    """An RGB picture with gradients and noise, so that every kind moves pixels visibly."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:height, 0:width]
    base = np.stack([x * 255 // max(width - 1, 1), y * 255 // max(height - 1, 1),
                     (x * 7 + y * 5 + seed * 40) % 256], axis=-1)
    return ((base + rng.integers(0, 48, (height, width, 3))) % 256).astype(np.uint8)


def drop(size=16):
    """An RGBA cast picture: a shaded disc, opaque inside and clear outside."""
    y, x = np.mgrid[0:size, 0:size]
    r = np.hypot(x - (size - 1) / 2, y - (size - 1) / 2)
    rgba = np.zeros((size, size, 4), np.uint8)
    rgba[..., 0] = 40
    rgba[..., 1] = (120 + 8 * r).clip(0, 255)
    rgba[..., 2] = 230
    rgba[..., 3] = np.where(r < size / 2 - 1, 255, np.where(r < size / 2, 128, 0))
    return rgba


def write_png(path, array):
    Image.fromarray(array).save(path)
    return str(path)


def read_png(path):
    return np.asarray(Image.open(path).convert("RGB"))


def kind_cases():
    """(effect, kind's caption, its number) of every kind the plug-in publishes."""
    return [(effect, caption, index) for effect, kinds in mervo.effects().items()
            for index, caption in enumerate(kinds)]


class Folder:
    """A scratch folder with the pictures the tests hand to the program and to the module."""

    def __init__(self):
        self._scratch = tempfile.TemporaryDirectory(prefix="mervo_python_")
        self.path = pathlib.Path(self._scratch.name)
        self.old = picture(96, 64, 1)
        self.new = picture(80, 80, 2)  # other proportions: fitted with bars, as the program does
        self.cast = drop()
        self.old_png = write_png(self.path / "old.png", self.old)
        self.new_png = write_png(self.path / "new.png", self.new)
        self.cast_png = write_png(self.path / "drop.png", self.cast)
        self._runs = 0

    def program_frames(self, effect, *options):
        """`mervo render EFFECT old.png new.png OPTIONS -o DIR/`: its frames 0000.png ...,
        without final.png."""
        self._runs += 1
        out = self.path / f"run{self._runs}"
        subprocess.run([PROGRAM, "render", effect, self.old_png, self.new_png, *options,
                        "--quiet", "-o", f"{out}/"], check=True)
        return [read_png(p) for p in sorted(out.glob("[0-9][0-9][0-9][0-9].png"))]

    def program_error(self, effect, *options):
        """The program's one-line message for a render that fails."""
        result = subprocess.run([PROGRAM, "render", effect, self.old_png, self.new_png,
                                 *options, "--quiet", "-o", f"{self.path}/failed/"],
                                capture_output=True, text=True)
        assert result.returncode == 1, result
        return result.stderr.strip()

    def close(self):
        self._scratch.cleanup()


class FolderTestCase(unittest.TestCase):
    """Tests that share one scratch Folder, self.folder."""

    @classmethod
    def setUpClass(cls):
        cls.folder = Folder()

    @classmethod
    def tearDownClass(cls):
        cls.folder.close()


def main():
    """Runs the module's tests; exits 77 when every test that ran was skipped."""
    program = unittest.main(exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIPPED)
