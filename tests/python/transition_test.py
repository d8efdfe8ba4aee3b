"""Transition.frame by the rule that both pictures may move: the frame at step k for the
pictures old and new equals frame k of render(old, new), whatever frames were asked for
before, in what order and on which thread."""
import threading
import unittest

import numpy as np

import mervo
import mervo_testing as testing

DURATION, FPS, SEED = 600, 10, 977
RUN = dict(duration=DURATION, fps=FPS, seed=SEED)


def shuffled_with_repeats(count, seed):
    """Every step backwards and out of order, some twice, the first step last."""
    rng = np.random.default_rng(seed)
    order = list(rng.permutation(count)) + list(rng.integers(0, count, 3))
    return [int(k) for k in order if k != 0] + [count - 1, 0]


@unittest.skipIf(mervo.protocol_version < 3,
                 f"{mervo.plugin_path} has no frame_at (protocol version {mervo.protocol_version})")
class TransitionTest(testing.FolderTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A moment's pictures for each step: both sides move (new of other proportions).
        cls.olds = [testing.picture(96, 64, 10 + k) for k in range(DURATION // 100 + 1)]
        cls.news = [testing.picture(80, 80, 30 + k) for k in range(DURATION // 100 + 1)]

    def options(self, effect, caption):
        return dict(kind=caption, cast=self.folder.cast, **RUN)

    def test_between_stills_every_kind_gives_renders_frames_in_any_order(self):
        f = self.folder
        for effect, caption, _ in testing.kind_cases():
            with self.subTest(effect=effect, kind=caption):
                options = self.options(effect, caption)
                expected = mervo.render(effect, f.old, f.new, **options)
                t = mervo.Transition(effect, 96, 64, **options)
                for k in shuffled_with_repeats(len(expected), 1):
                    self.assertTrue(np.array_equal(t.frame(f.old, f.new, t.frames[k]),
                                                   expected[k]), f"step {k}")

    def test_an_eased_transition_gives_the_eased_renders_frames(self):
        f = self.folder
        options = dict(kind="Push", easing="ease-out", seed=5)
        expected = mervo.render("Wind", f.old, f.new, **options)
        t = mervo.Transition("Wind", 96, 64, **options)
        for k in shuffled_with_repeats(len(expected), 2):
            self.assertTrue(np.array_equal(t.frame(f.old, f.new, t.frames[k]), expected[k]),
                            f"step {k}")
        self.assertFalse(np.array_equal(expected[20], mervo.render(
            "Wind", f.old, f.new, kind="Push", seed=5)[20]))

    def test_between_moving_pictures_each_frame_is_its_moments_stills_run(self):
        for effect, caption, _ in testing.kind_cases():
            with self.subTest(effect=effect, kind=caption):
                options = self.options(effect, caption)
                t = mervo.Transition(effect, 96, 64, **options)
                # The expectation of step k: a run of its own between that moment's pictures.
                expected = {}
                for k in shuffled_with_repeats(len(t.frames), 2):
                    if k not in expected:
                        frames = mervo.render(effect, self.olds[k], self.news[k], **options)
                        if k >= len(frames):
                            continue  # the run ended before this step
                        expected[k] = frames[k]
                    self.assertTrue(np.array_equal(
                        t.frame(self.olds[k], self.news[k], t.frames[k]), expected[k]),
                        f"step {k}")

    def test_a_time_between_steps_and_after_the_end(self):
        f = self.folder
        options = self.options("Fire", "Real Fire")
        t = mervo.Transition("Fire", 96, 64, **options)
        # 150 ms is no step's time: the steps below it, then 150.
        between = mervo.render("Fire", f.old, f.new, elapsed=[0, 100, 150], **options)[2]
        self.assertTrue(np.array_equal(t.frame(f.old, f.new, 150), between))
        # Past the end, the run's last step is the frame: it reaches the duration.
        last = mervo.render("Fire", f.old, f.new, **options)[-1]
        self.assertTrue(np.array_equal(t.frame(f.old, f.new, DURATION + 500), last))
        # Steps of an elapsed list, a time given twice: the first step at it.
        listed = dict(options, elapsed=[0, 300, 100, 300, 600])
        expected = mervo.render("Fire", f.old, f.new, **listed)
        t = mervo.Transition("Fire", 96, 64, **listed)
        self.assertTrue(np.array_equal(t.frame(f.old, f.new, 300), expected[1]))
        self.assertTrue(np.array_equal(t.frame(f.old, f.new, 100), expected[2]))

    def test_transitions_on_several_threads_beside_renders(self):
        # Each with a seed of its own: a transition's runs start from the generator as it
        # stood when it was made, whatever renders and other transitions did since.
        runs = [("Water", "Rain 2", 11), ("Earth", "Puzzle", 12), ("Wind", "Sand", 13)]

        def options(run):
            effect, kind, seed = run
            return dict(self.options(effect, kind), seed=seed)

        transitions = [mervo.Transition(run[0], 96, 64, **options(run)) for run in runs]
        expected = [[mervo.render(run[0], self.olds[k], self.news[k], **options(run))[k]
                     for k in range(len(t.frames))] for run, t in zip(runs, transitions)]
        still = mervo.render("Fire", self.folder.old, self.folder.new, **RUN)
        failures = []

        def play(index, seed):
            t = transitions[index]
            for _ in range(3):
                for k in shuffled_with_repeats(len(t.frames), seed):
                    frame = t.frame(self.olds[k], self.news[k], t.frames[k])
                    if not np.array_equal(frame, expected[index][k]):
                        failures.append((runs[index], k))

        def render():
            for _ in range(3):
                frames = mervo.render("Fire", self.folder.old, self.folder.new, **RUN)
                if not all(np.array_equal(a, b) for a, b in zip(frames, still)):
                    failures.append("render")

        # Water and Earth on a thread each, Wind on two at once, renders on another.
        threads = [threading.Thread(target=play, args=args)
                   for args in [(0, 3), (1, 4), (2, 5), (2, 6)]]
        threads.append(threading.Thread(target=render))
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(failures, [])

    def test_bad_frames_raise_value_error(self):
        f = self.folder
        t = mervo.Transition("Wind", 96, 64, **RUN)
        cases = [
            ("a negative time", (f.old, f.new, -1), "elapsed -1 is negative"),
            ("a time of no kind", (f.old, f.new, 0.5), "elapsed 0.5 is not a whole number"),
            ("old of another size", (f.new, f.new, 0), "old is 80 x 80, not the transition's "
             "96 x 64"),
            ("new of floats", (f.old, f.new / 2, 0), "new is not an H x W x 3"),
        ]
        for what, arguments, message in cases:
            with self.subTest(what):
                with self.assertRaises(ValueError) as raised:
                    t.frame(*arguments)
                self.assertTrue(str(raised.exception).startswith(message),
                                str(raised.exception))
        # Reflect draws with the cast member's texture; without one it fails, naming the time.
        reflect = mervo.Transition("Water", 96, 64, kind="Reflect", **RUN)
        with self.assertRaises(ValueError) as raised:
            for at in reflect.frames:
                reflect.frame(f.old, f.new, at)
        self.assertRegex(str(raised.exception), r"^Water failed at elapsed \d+: .")


if __name__ == "__main__":
    testing.main()
