"""Bad input to render() and Transition() raises ValueError with the program's message, and
leaves the module usable."""

import os
import pathlib
import shutil
import subprocess
import sys

import numpy as np

import mervo
import mervo_testing as testing


class ErrorsTest(testing.FolderTestCase):
    def test_bad_input_raises_value_error_naming_it(self):
        old, new = self.folder.old, self.folder.new
        missing = str(self.folder.path / "missing.png")
        # (what is wrong, keywords or arrays for render, the start of the message)
        cases = [
            ("an unknown effect", dict(effect="Smoke"), 'unknown effect "Smoke"; the effects are '
             "Water, Fire, Wind, Earth"),
            ("an unknown kind", dict(kind="Rain 9"), 'kind "Rain 9" is not one of Water\'s: 0 '
             '"Circles", 1 "Rain"'),
            ("a kind's number out of range", dict(kind=7), "kind 7 is not one of Water's"),
            ("a kind of no kind", dict(kind=2.5), "kind 2.5 is neither a caption nor a number"),
            ("a setting the effect lacks", dict(size=20), "Water has no setting for size; its "
             "settings are Mode, CastMemberName"),
            ("a size out of range", dict(effect="Wind", size=101), "size 101 is out of range "
             "for Wind: 1 to 100"),
            ("pieces not XxY", dict(effect="Earth", pieces="8by6"), 'pieces "8by6" is not of the '
             "form XxY"),
            ("pieces not a pair", dict(effect="Earth", pieces=(8, 6, 1)), "pieces (8, 6, 1) is "
             'neither "XxY" nor a pair of numbers'),
            ("border not a flag", dict(effect="Earth", border=1), "border 1 is not True or False"),
            ("a colour not #RRGGBB", dict(effect="Fire", start_color="red"), 'start_color "red" '
             "is not a colour of the form #RRGGBB"),
            ("an unknown keyword", dict(colour="#ffffff"), "unknown setting colour; the settings "
             "are kind, direction, size"),
            ("a stream that does not parse", dict(settings=b"\x01\x02"), "settings: the settings "
             "do not parse"),
            ("a stream not bytes", dict(settings="text"), "settings is not bytes"),
            ("a cast file that is not there", dict(cast=missing), f"cannot read {missing}"),
            ("a cast of no kind", dict(cast=3), "cast 3 is neither a picture array nor a file"),
            ("a negative duration", dict(duration=-1), "duration -1 is negative"),
            ("a duration of no kind", dict(duration=1.5), "duration 1.5 is not a whole number"),
            ("no frames a second", dict(fps=0), "fps 0 is out of range: 1 to 1000"),
            ("too many frames a second", dict(fps=1001), "fps 1001 is out of range: 1 to 1000"),
            ("an empty step list", dict(elapsed=[]), "elapsed is empty"),
            ("a negative step", dict(elapsed=[0, -5]), "elapsed: -5 (entry 2) is not a whole "
             "number of milliseconds"),
            ("a step of no kind", dict(elapsed=[0, "5"]), "elapsed entry 2 '5' is not a whole "
             "number"),
            ("a step list of no kind", dict(elapsed="0,5"), "elapsed '0,5' is not a list"),
            ("a seed past midnight", dict(seed=86400000), "seed 86400000 is out of range: 0 to "
             "86399999"),
            ("a negative seed", dict(seed=-1), "seed -1 is out of range"),
            ("an unknown easing", dict(easing="bounce"), 'easing "bounce" is not linear, ease, '
             "ease-in, ease-out, ease-in-out or cubic-bezier"),
            ("old of floats", dict(old=old.astype(np.float32)), "old is not an H x W x 3 or "
             "H x W x 4 array of uint8: it is float32 of shape (64, 96, 3)"),
            ("old of one channel", dict(old=old[..., 0]), "old is not an H x W x 3"),
            ("new of two channels", dict(new=new[..., :2]), "new is not an H x W x 3"),
            ("new with no pixels", dict(new=new[:0]), "new is 80 x 0: a picture is 1 to 32768 "
             "pixels wide and high"),
            ("new that fits in no pixel", dict(old=old[:2], new=new[:, :1]),
             "new (1 x 80) cannot be fitted to the stage of 96 x 2: it would be less than one "
             "pixel wide"),
        ]
        for what, keywords, message in cases:
            with self.subTest(what):
                arguments = dict(effect="Water", old=old, new=new)
                arguments.update(keywords)
                with self.assertRaises(ValueError) as raised:
                    mervo.render(arguments.pop("effect"), arguments.pop("old"),
                                 arguments.pop("new"), **arguments)
                self.assertTrue(str(raised.exception).startswith(message),
                                f"{raised.exception}\ndoes not start with\n{message}")
        # Nothing of it stuck: a good run after them all runs.
        self.assertEqual(len(mervo.render("Water", old, new, duration=100, fps=10)), 2)

    def test_the_messages_are_the_programs(self):
        f = self.folder
        garbage = f.path / "garbage"
        garbage.write_bytes(b"\x01\x02")
        # (the module's arguments, the program's, what the program's message says otherwise:
        # it names its options "--kind", the module "kind", as the mixers do)
        cases = [
            (dict(effect="Smoke"), ["Smoke"], {}),
            (dict(effect="Wind", kind="Tornado"), ["Wind", "--kind", "Tornado"],
             {"--kind": "kind"}),
            (dict(effect="Earth", settings=garbage.read_bytes()),
             ["Earth", "--settings", str(garbage)], {str(garbage): "settings"}),
        ]
        for keywords, program, renamed in cases:
            with self.subTest(program=program):
                with self.assertRaises(ValueError) as raised:
                    mervo.render(keywords.pop("effect"), f.old, f.new, **keywords)
                expected = f.program_error(*program).removeprefix("mervo: ")
                for program_word, module_word in renamed.items():
                    expected = expected.replace(program_word, module_word)
                self.assertEqual(str(raised.exception), expected)

    def test_a_kind_that_fails_raises_with_the_step(self):
        # Reflect's texture is the cast member; without one it cannot draw.
        with self.assertRaises(ValueError) as raised:
            mervo.render("Water", self.folder.old, self.folder.new, kind="Reflect")
        self.assertRegex(str(raised.exception), r"^Water failed at step \d+ \(elapsed \d+\): .")

    def test_bad_transitions_raise_value_error(self):
        cases = [
            ("no width", dict(width=0), "the stage of 0 x 64 has no pixels"),
            ("a height of no kind", dict(height="64"), "height '64' is not a whole number"),
            ("an unknown effect", dict(effect="Smoke"), 'unknown effect "Smoke"'),
            ("an unknown kind", dict(kind="Storm"), 'kind "Storm" is not one of Wind\'s'),
            ("no frames a second", dict(fps=0), "fps 0 is out of range"),
        ]
        for what, keywords, message in cases:
            with self.subTest(what):
                arguments = dict(effect="Wind", width=96, height=64)
                arguments.update(keywords)
                with self.assertRaises(ValueError) as raised:
                    mervo.Transition(arguments.pop("effect"), arguments.pop("width"),
                                     arguments.pop("height"), **arguments)
                self.assertTrue(str(raised.exception).startswith(message),
                                str(raised.exception))

    def test_a_transitions_steps_are_the_programs(self):
        self.assertEqual(mervo.Transition("Wind", 8, 8, duration=250, fps=10).frames,
                         [0, 100, 200, 250])
        self.assertEqual(mervo.Transition("Wind", 8, 8, duration=100, fps=30).frames,
                         [0, 33, 66, 100])
        self.assertEqual(mervo.Transition("Wind", 8, 8, elapsed=[0, 40, 20]).frames, [0, 40, 20])
        t = mervo.Transition("Wind", 8, 6)
        self.assertEqual((t.width, t.height, len(t.frames), t.frames[-1]), (8, 6, 61, 2000))

    def test_the_plugin_is_found_beside_the_package_or_through_mervo_plugins(self):
        # The package alone, in a tree without lib/mervo/: the import says what it missed.
        package = pathlib.Path(mervo.__file__).parent
        alone = self.folder.path / "alone" / "lib" / "python3" / "dist-packages"
        shutil.copytree(package, alone / "mervo", ignore=shutil.ignore_patterns("__pycache__"))
        script = "import mervo; print(mervo.plugin_path)"

        def imported(plugins):
            environment = dict(os.environ, PYTHONPATH=str(alone), MERVO_PLUGINS=plugins)
            return subprocess.run([sys.executable, "-c", script], env=environment,
                                  capture_output=True, text=True)

        missing = imported("")
        self.assertNotEqual(missing.returncode, 0)
        self.assertIn("ImportError: mervo: cannot find the plug-in mervo.x32 (searched "
                      f"{alone.parent.parent / 'mervo'}); say where it is with $MERVO_PLUGINS",
                      missing.stderr)
        found = imported(str(pathlib.Path(mervo.plugin_path).parent))
        self.assertEqual((found.returncode, found.stdout.strip()), (0, mervo.plugin_path),
                         found.stderr)


if __name__ == "__main__":
    testing.main()
