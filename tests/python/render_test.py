"""mervo.render against `mervo render`: the same frames, byte for byte, for every kind and for
the settings, steps, seeds and casts both take."""
import pathlib

import numpy as np

import mervo
import mervo_testing as testing

DURATION, FPS, SEED = 600, 10, 4321


class RenderTest(testing.FolderTestCase):
    def assertSameFrames(self, frames, expected):
        self.assertEqual(len(frames), len(expected))
        for index, (frame, want) in enumerate(zip(frames, expected)):
            self.assertEqual(frame.shape, want.shape, f"frame {index}")
            self.assertEqual(frame.dtype, np.uint8)
            self.assertTrue(np.array_equal(frame, want), f"frame {index} differs")

    def test_every_kind_equals_the_program(self):
        f = self.folder
        for effect, caption, index in testing.kind_cases():
            with self.subTest(effect=effect, kind=caption):
                frames = mervo.render(effect, f.old, f.new, kind=caption, duration=DURATION,
                                      fps=FPS, seed=SEED, cast=f.cast_png)
                expected = f.program_frames(effect, "--kind", str(index), "--duration",
                                            str(DURATION), "--fps", str(FPS), "--seed",
                                            str(SEED), "--cast", f.cast_png)
                # Steps at 0, 100, ... 600 ms; a run that ends early has fewer.
                self.assertLessEqual(len(expected), DURATION // (1000 // FPS) + 1)
                self.assertSameFrames(frames, expected)
                # The run moves: the last frame is neither the first nor what it began from.
                self.assertFalse(np.array_equal(frames[-1], frames[0]))

    def test_settings_steps_and_seeds_as_the_program_takes_them(self):
        # (effect, the module's keywords, the program's options)
        cases = [
            ("Wind", dict(kind="Sand", direction="South - East", size=35),
             ["--kind", "Sand", "--direction", "South - East", "--size", "35"]),
            ("Earth", dict(kind="Puzzle", pieces=(5, 3), border=True, deformation=60, direction=2),
             ["--kind", "Puzzle", "--pieces", "5x3", "--border", "--deformation", "60",
              "--direction", "2"]),
            ("Earth", dict(kind=1, pieces="3x4", border=False),
             ["--kind", "1", "--pieces", "3x4", "--no-border"]),
            ("Fire", dict(kind="real fire", start_color="#2040ff", end_color="#ffe0a0",
                          direction="West"),
             ["--kind", "real fire", "--start-color", "#2040ff", "--end-color", "#ffe0a0",
              "--direction", "West"]),
            ("Water", dict(kind="Rain 2", elapsed=[0, 250, 90, 250, 600], duration=600),
             ["--kind", "Rain 2", "--elapsed", "0,250,90,250,600", "--duration", "600"]),
            ("Water", dict(kind="splash", elapsed=np.array([0, 700, 900])),
             ["--kind", "splash", "--elapsed", "0,700,900"]),
            ("MervoWind", dict(kind="Push", duration=0), ["--kind", "Push", "--duration", "0"]),
            ("earth", dict(kind="Step", fps=7, duration=900),
             ["--kind", "Step", "--fps", "7", "--duration", "900"]),
            ("Wind", dict(kind="Explosion", easing="ease-in-out"),
             ["--kind", "Explosion", "--easing", "ease-in-out"]),
            ("Fire", dict(kind="Real Fire", easing="cubic-bezier(0.1,0.7,1,0.1)"),
             ["--kind", "Real Fire", "--easing", "cubic-bezier(0.1,0.7,1,0.1)"]),
        ]
        for effect, keywords, options in cases:
            with self.subTest(effect=effect, keywords=keywords):
                frames = mervo.render(effect, self.folder.old, self.folder.new, seed=SEED,
                                      **keywords)
                self.assertSameFrames(frames, self.folder.program_frames(
                    effect, *options, "--seed", str(SEED)))

    def test_the_default_seed_is_zero_and_the_seed_matters(self):
        f = self.folder
        frames = mervo.render("Earth", f.old, f.new, kind="BreakDown", duration=500, fps=FPS)
        self.assertSameFrames(frames, f.program_frames("Earth", "--kind", "BreakDown",
                                                       "--duration", "500", "--fps", str(FPS),
                                                       "--seed", "0"))
        other = mervo.render("Earth", f.old, f.new, kind="BreakDown", duration=500, fps=FPS,
                             seed=1)
        self.assertFalse(all(np.array_equal(a, b) for a, b in zip(frames, other)))

    def test_a_cast_array_with_its_alpha_equals_the_cast_file(self):
        f = self.folder
        by_file = mervo.render("Water", f.old, f.new, kind="Circles", duration=DURATION,
                               fps=FPS, seed=SEED, cast=pathlib.Path(f.cast_png))
        by_array = mervo.render("Water", f.old, f.new, kind="Circles", duration=DURATION,
                                fps=FPS, seed=SEED, cast=f.cast)
        self.assertSameFrames(by_array, by_file)
        # The drop's alpha reaches the plug-in: an opaque drop draws other frames.
        opaque = f.cast.copy()
        opaque[..., 3] = 255
        by_opaque = mervo.render("Water", f.old, f.new, kind="Circles", duration=DURATION,
                                 fps=FPS, seed=SEED, cast=opaque)
        self.assertFalse(all(np.array_equal(a, b) for a, b in zip(by_opaque, by_file)))

    def test_the_alpha_of_old_and_new_and_the_layout_of_arrays_do_not_matter(self):
        f = self.folder
        rng = np.random.default_rng(5)
        def with_alpha(rgb):
            return np.concatenate([rgb, rng.integers(0, 256, rgb.shape[:2] + (1,), np.uint8)],
                                  axis=2)
        plain = mervo.render("Wind", f.old, f.new, kind="Explosion", duration=400, fps=FPS)
        self.assertSameFrames(mervo.render("Wind", with_alpha(f.old), with_alpha(f.new),
                                           kind="Explosion", duration=400, fps=FPS), plain)
        # A mirrored view (negative strides) and a BGR view read as their copies do.
        mirrored = f.old[:, ::-1]
        self.assertSameFrames(
            mervo.render("Wind", mirrored, f.new[..., ::-1], kind="Explosion", duration=400,
                         fps=FPS),
            mervo.render("Wind", np.ascontiguousarray(mirrored),
                         np.ascontiguousarray(f.new[..., ::-1]), kind="Explosion", duration=400,
                         fps=FPS))

    def test_effects_lists_what_the_program_lists(self):
        effects = mervo.effects()
        self.assertEqual(list(effects), ["Water", "Fire", "Wind", "Earth"])
        self.assertEqual(sum(len(kinds) for kinds in effects.values()), 28)
        self.assertEqual(effects["Water"][6], "Rain 2")
        self.assertTrue(mervo.plugin_path.endswith("/lib/mervo/mervo.x32"))


    def test_frames_are_the_same_on_any_number_of_threads(self):
        # Wide and tall enough that the frame copies and the pixel work are cut into bands.
        old, new = testing.picture(1031, 263, 5), testing.picture(1031, 263, 6)
        cases = [("Water", "splash"), ("Fire", "Real Fire"), ("Wind", "Explosion"),
                 ("Earth", "Puzzle")]
        try:
            for effect, caption in cases:
                with self.subTest(effect=effect, kind=caption):
                    options = dict(kind=caption, duration=DURATION, fps=FPS, seed=SEED,
                                   cast=self.folder.cast)
                    mervo.set_threads(1)
                    one = mervo.render(effect, old, new, **options)
                    mervo.set_threads(7)
                    self.assertSameFrames(mervo.render(effect, old, new, **options), one)
        finally:
            mervo.set_threads(0)
        for bad in (-1, 1025, 2.5, "4"):
            with self.subTest(count=bad), self.assertRaises(ValueError):
                mervo.set_threads(bad)

if __name__ == "__main__":
    testing.main()
