#!/usr/bin/env python3
"""The Kdenlive descriptions (host/frei0r/kdenlive/*.xml) as Kdenlive 22.12 reads them.

For every description:
- each parameter it offers is one of the mixer's (as melt -query lists them), and its lists
  carry the effect's own captions for Mode and Direction (as mervo info lists them);
- each value a list offers is one the mixer accepts (mervo render takes the same settings);
- the composition as Kdenlive starts it when it is dropped from the list renders its transition
  with melt: every parameter's value as Kdenlive takes it (the value attribute as written, else
  the default read as a number for the types that are not text), the composition 45 frames long
  over two pictures. Each frame must equal mervo render's frame at the elapsed time the progress
  gives, most frames must be neither picture (a transition, not a cut), and the last frame is
  the new picture.

Exit 77 when melt or ffmpeg is missing.
  kdenlive_descriptions_test.py BUILD_DIR SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from client_test_support import png

# The parameter types whose default Kdenlive 22.12 keeps as text; any other default is read as
# a number (text that is not one becomes 0, a keyframe string its first number's frame: 0).
TEXT_TYPES = {"list", "url", "urllist", "color", "keywords", "fontfamily", "readonly",
              "filterjob", "hidden", "geometry", "animatedrect", "switch", "wipe", "curve",
              "bezier_spline", "position"}
# The mixer's parameters that are no settings of mervo render: the position in the run.
RUN_PARAMETERS = {"progress", "use_progress", "fps"}
FRAMES = 45  # the composition's length; its last frame has progress 1
WIDTH, HEIGHT = 320, 240


def kdenlive_number(text):
    """A default as Kdenlive 22.12 reads a number: QString::toDouble, 0 when it is none."""
    try:
        value = float(text)
    except ValueError:
        return "0"
    return str(int(value)) if value == int(value) else repr(value)


def kdenlive_value(parameter):
    """The property Kdenlive gives the composition for one parameter of a new composition."""
    if "value" in parameter.attrib:
        return parameter.get("value")
    default = parameter.get("default", "")
    return default if parameter.get("type") in TEXT_TYPES else kdenlive_number(default)


def rgb_frames(pattern, start=None, count=1):
    """COUNT frames of an image sequence from START (or one picture) as RGB bytes, a frame each."""
    sequence = ["-start_number", str(start)] if start is not None else []
    data = subprocess.run(["ffmpeg", "-v", "error", *sequence, "-i", pattern,
                           "-frames:v", str(count), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                          check=True, capture_output=True).stdout
    size = WIDTH * HEIGHT * 3
    return [data[i:i + size] for i in range(0, len(data), size)]


def captions_from_info(info):
    """{effect: {field: [captions]}} from mervo info's settings lists."""
    result, effect = {}, None
    for line in info.splitlines():
        header = re.match(r"^TMervo(\w+) \{", line)
        if header:
            effect = header.group(1).lower()
            result[effect] = {}
        field = re.match(r"^    (\w+) \([^)]*\): (.*)$", line)
        if effect and field:
            result[effect][field.group(1)] = re.findall(r'\d+ "([^"]*)"', field.group(2))
    return result


def mixer_parameters(melt_env, effect):
    query = subprocess.run(["melt", "-query", f"transition=frei0r.mervo_{effect}"],
                           env=melt_env, capture_output=True, text=True).stdout
    return set(re.findall(r"^    title: (\S+)$", query, re.M))


def render_options(settings):
    """mervo render's options for the mixer's settings (border is a flag; no cast: none)."""
    options = []
    for name, value in settings.items():
        if name == "border":
            options.append("--border" if value == "1" else "--no-border")
        elif name == "cast" and not value:
            continue
        else:
            options += ["--" + name.replace("_", "-"), value]
    return options


class Checker:
    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
            print("FAIL: " + what)
        return ok


def main():
    build, source = (os.path.abspath(a) for a in sys.argv[1:3])
    for tool in ("melt", "ffmpeg"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} is not installed")
            return 77
    mervo = os.path.join(build, "bin", "mervo")
    env = dict(os.environ, FREI0R_PATH=os.path.join(build, "lib", "frei0r-1"))
    info = captions_from_info(subprocess.run([mervo, "info"], check=True, capture_output=True,
                                             text=True).stdout)
    t = Checker()
    work = tempfile.mkdtemp()
    try:
        os.chdir(work)
        png("a.png", WIDTH, HEIGHT,
            lambda x, y: (200, 10 + y // 2, 20) if x % 64 > 8 else (250, 250, 250))
        png("b.png", WIDTH, HEIGHT,
            lambda x, y: (10, 20 + x // 3, 200) if y % 48 > 6 else (0, 0, 0))
        png("a_small.png", 32, 24, lambda x, y: (200, 8 * y, 20))
        png("b_small.png", 32, 24, lambda x, y: (10, 6 * x, 200))
        png("drop.png", 8, 8, lambda x, y: (255, 255, 255) if (x - 4) ** 2 + (y - 4) ** 2 < 9
            else (0, 0, 0))
        with open("p320.profile", "w") as f:
            f.write("description=320x240 25 fps\nframe_rate_num=25\nframe_rate_den=1\n"
                    f"width={WIDTH}\nheight={HEIGHT}\nprogressive=1\nsample_aspect_num=1\n"
                    "sample_aspect_den=1\ndisplay_aspect_num=4\ndisplay_aspect_den=3\n"
                    "colorspace=601\n")
        old_picture = rgb_frames("a.png")[0]
        new_picture = rgb_frames("b.png")[0]
        for effect in ("water", "fire", "wind", "earth"):
            before = len(t.failures)
            check_description(t, effect, source, mervo, env, info, old_picture, new_picture)
            if len(t.failures) == before:
                print(f"ok: {effect}")
    finally:
        os.chdir("/")
        shutil.rmtree(work)
    return 1 if t.failures else 0


def check_description(t, effect, source, mervo, env, info, old_picture, new_picture):
    path = os.path.join(source, "host", "frei0r", "kdenlive", f"mervo_{effect}.xml")
    root = ET.parse(path).getroot()
    t.check(root.get("tag") == f"frei0r.mervo_{effect}", f"{effect}: tag {root.get('tag')}")
    parameters = root.findall("parameter")
    check_offers(t, effect, parameters, env, info)
    check_list_values(t, effect, parameters, mervo)
    check_drop(t, effect, parameters, mervo, env, old_picture, new_picture)


def check_offers(t, effect, parameters, env, info):
    """The parameters are the mixer's, and the lists carry the effect's captions."""
    known = mixer_parameters(env, effect)
    t.check(len(known) > 0, f"{effect}: melt -query lists no parameters of the mixer")
    for p in parameters:
        t.check(p.get("name") in known, f"{effect}: {p.get('name')} is not a parameter of the mixer")
    by_name = {p.get("name"): p for p in parameters}

    # The lists show the effect's own captions, in the order of their numbers.
    fields = info.get(effect, {})
    for name, field in (("kind", "Mode"), ("direction", "Direction")):
        if field not in fields:
            t.check(name not in by_name, f"{effect}: offers {name}, which the effect has not")
            continue
        p = by_name.get(name)
        if not t.check(p is not None, f"{effect}: no {name} (the effect's {field})"):
            continue
        display = p.findtext("paramlistdisplay", "").split(",")
        t.check(display == fields[field], f"{effect}: {name} shows {display}, the effect's "
                f"{field} is {fields[field]}")
        t.check(p.get("paramlist", "").split(";") == [str(i) for i in range(len(display))],
                f"{effect}: {name} values {p.get('paramlist')}")



def check_list_values(t, effect, parameters, mervo):
    """Every value a list offers is one the mixer takes (with a picture for the kinds that
    draw with one, where the description offers it)."""
    picture = {"cast": "drop.png"} if any(p.get("name") == "cast" for p in parameters) else {}
    for p in parameters:
        if p.get("type") != "list":
            continue
        for value in p.get("paramlist").split(";"):
            options = render_options({**picture, p.get("name"): value})
            done = subprocess.run([mervo, "render", effect, "a_small.png", "b_small.png",
                                   *options, "--duration", "100",
                                   "--fps", "10", "--quiet", "-o", "small/"],
                                  capture_output=True, text=True)
            t.check(done.returncode == 0, f"{effect}: {p.get('name')}={value}: {done.stderr}")



def check_drop(t, effect, parameters, mervo, env, old_picture, new_picture):
    """The composition as Kdenlive starts it, rendered by melt and by mervo render."""
    properties = {p.get("name"): kdenlive_value(p) for p in parameters}
    settings = {k: v for k, v in properties.items() if k not in RUN_PARAMETERS}
    out = f"out_{effect}"
    os.mkdir(out)
    command = ["melt", "-quiet", "-profile", "p320.profile", "a.png", "out=99", "-track",
               "b.png", "out=99", "-transition", f"frei0r.mervo_{effect}", "in=0",
               f"out={FRAMES - 1}", "a_track=0", "b_track=1",
               *[f"{k}={v}" for k, v in properties.items()],
               "-consumer", f"avformat:{out}/f%04d.png", "vcodec=png", "pix_fmt=rgb24",
               "mlt_image_format=rgb", "real_time=-1", f"out={FRAMES - 1}"]
    done = subprocess.run(command, env=env, capture_output=True, text=True)
    if not t.check(done.returncode == 0, f"{effect}: melt: {done.stderr}"):
        return
    t.check("showing the incoming frame" not in done.stderr, f"{effect}: {done.stderr.strip()}")
    frames = rgb_frames(f"{out}/f%04d.png", 1, FRAMES)
    if not t.check(len(frames) == FRAMES, f"{effect}: melt wrote {len(frames)} frames"):
        return
    # Progress n / 44 of a 2000 ms run at frame n; the last frame is the new picture.
    elapsed = ",".join(str(int(n / (FRAMES - 1) * 2000 + 0.5)) for n in range(FRAMES - 1))
    ref = f"ref_{effect}"
    subprocess.run([mervo, "render", effect, "a.png", "b.png", *render_options(settings),
                    "--elapsed", elapsed, "--quiet", "-o", ref + "/"], check=True)
    expected = rgb_frames(f"{ref}/%04d.png", 0, FRAMES - 1) + [new_picture]
    differing = [n for n in range(FRAMES) if frames[n] != expected[n]]
    t.check(not differing, f"{effect}: frames {differing[:5]} differ from mervo render's "
            f"with {' '.join(render_options(settings))}")
    between = sum(1 for f in frames[1:-1] if f not in (old_picture, new_picture))
    t.check(between >= (FRAMES - 2) * 3 // 4,
            f"{effect}: only {between} of {FRAMES - 2} frames show the transition (a cut?)")
    t.check(frames[-1] == new_picture, f"{effect}: the last frame is not the new picture")


if __name__ == "__main__":
    sys.exit(main())
