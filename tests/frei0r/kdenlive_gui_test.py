#!/usr/bin/env python3
"""The real Kdenlive, driven as a user drives it, under Xvfb.

A fresh Kdenlive (scratch HOME, the mixers on FREI0R_PATH, the descriptions in its data folder)
gets two moving clips: A, 40 s on V1, and B, 6 s, four times on V2 above it. Each of the four
Mervo compositions is dragged from the Compositions list onto one B, half a second into it, as
a user adds one; Kdenlive saves the project. Then:
- each composition holds what its description starts it with (as Kdenlive read it);
- melt renders the saved project, as Kdenlive's renderer does, and renders it again without the
  Mervo compositions (a cut): outside the compositions the two agree; inside, most frames show
  the transition (neither the cut's picture nor A's), and the composition's last frame is the
  new clip's.
Exit 77, saying why, when Kdenlive, Xvfb, xdotool, dbus-run-session, melt or ffmpeg is missing,
or when Kdenlive does not come up.
  kdenlive_gui_test.py BUILD_DIR SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

from client_test_support import verdict
from kdenlive_descriptions_test import kdenlive_value

EFFECTS = ("earth", "fire", "water", "wind")  # as the Compositions list orders them
WIDTH, HEIGHT, FPS = 320, 240, 25
B_STARTS = (2, 12, 22, 32)  # seconds; B is 6 s long
# Screen positions of Kdenlive 22.12's default layout in a 1600 x 1000 screen (its window opens
# 1333 x 833 at the top left): the timeline's time 0 and scale, its tracks, the docks' tabs.
TIMELINE_X0, PIXELS_A_SECOND = 170, 12
V2_Y, V1_Y = 608, 683
BIN_TAB, COMPOSITIONS_TAB = (37, 446), (122, 446)
ADD_CLIP = (16, 53)
BIN_ROWS = ((140, 112), (140, 158))
COMPOSITION_SEARCH, FIRST_COMPOSITION = (207, 76), (69, 100)


class Skip(Exception):
    pass


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, **kwargs)


class Screen:
    """An Xvfb display of its own, and xdotool on it."""

    def __init__(self, work):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten",
             "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise Skip("Xvfb did not start")
        self.display = ":" + number
        self.work = work

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *map(str, arguments)], check=True,
                       env=dict(os.environ, DISPLAY=self.display))

    def click(self, at):
        self.xdotool("mousemove", *at)
        time.sleep(0.3)
        self.xdotool("click", 1)
        time.sleep(1)

    def drag(self, start, end):
        self.xdotool("mousemove", *start)
        time.sleep(0.3)
        self.xdotool("mousedown", 1)
        time.sleep(0.3)
        for i in range(1, 11):
            self.xdotool("mousemove", start[0] + (end[0] - start[0]) * i // 10,
                         start[1] + (end[1] - start[1]) * i // 10)
            time.sleep(0.1)
        time.sleep(0.5)
        self.xdotool("mouseup", 1)
        time.sleep(1.5)

    def type(self, text):
        self.xdotool("type", "--delay", 20, text)
        time.sleep(0.5)

    def key(self, *keys):
        self.xdotool("key", *keys)
        time.sleep(1)

    def shot(self, name):
        """A screenshot next to the test's output, when ImageMagick is there."""
        if shutil.which("import"):
            subprocess.run(["import", "-window", "root", os.path.join(self.work, name)],
                           env=dict(os.environ, DISPLAY=self.display), capture_output=True)

    def close(self):
        self.server.terminate()
        self.server.wait()


def make_clips(work):
    """Moving lossless clips: every frame carries its number in red; A and B differ otherwise."""
    clips = {"A": ("40", "geq=r='mod(N,256)':g='128+64*sin(X/20+N/5)':b='X/2'"),
             "B": ("6", "geq=r='mod(N,256)':g='Y':b='200+40*sin(Y/15+N/4)'")}
    for name, (seconds, pattern) in clips.items():
        run("ffmpeg", "-v", "error", "-f", "lavfi", "-i",
            f"nullsrc=s={WIDTH}x{HEIGHT}:r={FPS}:d={seconds},{pattern}", "-c:v", "ffv1",
            "-pix_fmt", "bgr0", os.path.join(work, f"clip{name}.mkv"))


def kdenlive_version():
    done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "kdenlive"], capture_output=True,
                          text=True)
    match = re.match(r"(?:\d+:)?(\d+\.\d+\.\d+)", done.stdout)
    return match.group(1) if match else ""


def prepare_home(work, build, here):
    home = os.path.join(work, "home")
    transitions = os.path.join(home, ".local", "share", "kdenlive", "transitions")
    shutil.copytree(os.path.join(build, "share", "kdenlive", "transitions"), transitions)
    # The clips' format as the new project's, so that adding them asks no question.
    profile = os.path.join(home, ".local", "share", "kdenlive", "profiles", "mervo_test")
    os.makedirs(os.path.dirname(profile))
    with open(profile, "w") as f:
        f.write(f"description={WIDTH}x{HEIGHT} {FPS} fps\nframe_rate_num={FPS}\n"
                f"frame_rate_den=1\nwidth={WIDTH}\nheight={HEIGHT}\nprogressive=1\n"
                "sample_aspect_num=1\nsample_aspect_den=1\ndisplay_aspect_num=4\n"
                "display_aspect_den=3\ncolorspace=601\n")
    config = os.path.join(home, ".config")
    os.makedirs(config)
    # The window and dock layout the screen positions above are taken from, and the version
    # Kdenlive last ran: without it a first start opens a welcome dialog.
    with open(os.path.join(here, "kdenlive_gui_kdenliverc")) as f:
        settings = f.read().replace("@KDENLIVE_VERSION@", kdenlive_version())
    settings = settings.replace("[unmanaged]\n", f"[unmanaged]\ndefault_profile={profile}\n")
    with open(os.path.join(config, "kdenliverc"), "w") as f:
        f.write(settings)
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    system = ":".join(["/usr/lib/frei0r-1", "/usr/lib64/frei0r-1", "/opt/local/lib/frei0r-1",
                       "/usr/local/lib/frei0r-1"])
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=config,
                XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime,
                FREI0R_PATH=os.path.join(build, "lib", "frei0r-1") + ":" + system)


def wait_for_window(screen, name, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", name],
                               env=dict(os.environ, DISPLAY=screen.display), capture_output=True)
        if found.returncode == 0 and found.stdout.strip():
            return True
        time.sleep(1)
    return False


def at_time(seconds, y):
    return (TIMELINE_X0 + round(seconds * PIXELS_A_SECOND), y)


def drive_kdenlive(screen, work, env):
    """The user's steps: add the clips, lay them out, drop the four compositions, save."""
    project = os.path.join(work, "drop.kdenlive")
    log = open(os.path.join(work, "kdenlive.log"), "w")
    kdenlive = subprocess.Popen(["dbus-run-session", "--", "kdenlive"],
                                env=dict(env, DISPLAY=screen.display), stdout=log,
                                stderr=subprocess.STDOUT, start_new_session=True)
    try:
        if not wait_for_window(screen, "fps", 90):  # "Untitled / HD 1080p 25 fps — Kdenlive"
            screen.shot("no_window.png")
            raise Skip("Kdenlive did not open its window under Xvfb within 90 s")
        time.sleep(10)  # the timeline and the docks come up after the window
        screen.click(BIN_TAB)
        screen.click(ADD_CLIP)
        time.sleep(2)
        screen.type(f'"{work}/clipA.mkv" "{work}/clipB.mkv"')
        screen.key("Return")
        time.sleep(4)
        screen.drag(BIN_ROWS[0], at_time(0, V1_Y))
        for start in B_STARTS:
            screen.drag(BIN_ROWS[1], at_time(start, V2_Y))
        screen.click(COMPOSITIONS_TAB)
        for effect, start in zip(EFFECTS, B_STARTS):
            screen.click(COMPOSITION_SEARCH)
            screen.key("ctrl+a")
            screen.type(f"Mervo {effect.capitalize()}")
            time.sleep(1)
            screen.drag(FIRST_COMPOSITION, at_time(start + 0.5, V2_Y + 15))
        screen.shot("timeline.png")
        screen.key("ctrl+s")
        time.sleep(3)
        screen.type(project)
        screen.key("Return")
        time.sleep(4)
        screen.key("ctrl+q")
        try:
            kdenlive.wait(timeout=30)
        except subprocess.TimeoutExpired:
            pass
    finally:
        if kdenlive.poll() is None:
            os.killpg(kdenlive.pid, 15)
            kdenlive.wait()
        log.close()
    if not os.path.exists(project):
        screen.shot("not_saved.png")
        raise AssertionError("Kdenlive saved no project (see timeline.png and not_saved.png)")
    return project


def seconds_of(clock):
    h, m, s = clock.split(":")
    return int(h) * 3600 + int(m) * 60 + float(s)


def frames_of(path, env, count):
    """COUNT RGB frames of a video, one bytes object each."""
    data = run("ffmpeg", "-v", "error", "-i", path, "-frames:v", str(count), "-f", "rawvideo",
               "-pix_fmt", "rgb24", "-").stdout
    size = WIDTH * HEIGHT * 3
    return [data[i:i + size] for i in range(0, len(data), size)]


def melt_render(project, out, env, frames):
    """The project rendered as Kdenlive's renderer does (melt); the mixers' messages."""
    done = run("melt", "-quiet", project, f"out={frames - 1}", "-consumer", f"avformat:{out}",
               "vcodec=ffv1", "pix_fmt=bgr0", "mlt_image_format=rgb", "real_time=-1", env=env)
    return [line for line in done.stderr.decode(errors="replace").splitlines()
            if line.startswith("mervo_")]


def main():
    build, source = (os.path.abspath(a) for a in sys.argv[1:3])
    for tool in ("kdenlive", "Xvfb", "xdotool", "dbus-run-session", "melt", "ffmpeg"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} is not installed (scripts/setup installs it)")
            return 77
    work = tempfile.mkdtemp(prefix="kdenlive_gui_")
    keep = False
    screen = None
    try:
        make_clips(work)
        env = prepare_home(work, build, os.path.dirname(os.path.abspath(__file__)))
        screen = Screen(work)
        project = drive_kdenlive(screen, work, env)
        failures = check_project(project, source, env, work)
        keep = bool(failures) or "MERVO_KEEP_KDENLIVE_RUN" in os.environ
        return verdict(failures, "the four compositions, dropped from the list, render their "
                       "transitions")
    except Skip as why:
        keep = True
        print(f"SKIP: {why}")
        return 77
    except (AssertionError, subprocess.CalledProcessError) as error:
        keep = True
        detail = getattr(error, "stderr", b"") or b""
        print(f"FAIL: {error} {detail.decode(errors='replace')[-500:]}")
        return 1
    finally:
        if screen:
            screen.close()
        if keep:
            print(f"(the screenshots, the project and Kdenlive's log are in {work})")
        else:
            shutil.rmtree(work)


def clips_on_timeline(root):
    """{clip file name: how many times it is on the timeline} of a saved project."""
    resources = {p.get("id"): os.path.basename(p.findtext("property[@name='resource']") or "")
                 for p in root.iter("producer")}
    counts = {}
    for playlist in root.iter("playlist"):
        if playlist.get("id") == "main_bin":
            continue
        for entry in playlist.iter("entry"):
            name = resources.get(entry.get("producer"), "")
            counts[name] = counts.get(name, 0) + 1
    return counts


def check_project(project, source, env, work):
    failures = []
    root = ET.parse(project).getroot()
    # Laying out the clips involves nothing of Mervo's: where the driving went wrong there (a
    # machine too slow for the test's pauses), the test cannot tell anything.
    clips = clips_on_timeline(root)
    if clips.get("clipA.mkv", 0) < 1 or clips.get("clipB.mkv", 0) < len(B_STARTS):
        raise Skip(f"the clips did not land on the timeline as driven ({clips}); see "
                   f"{work}/timeline.png")
    mervo = [t for t in root.iter("transition")
             if (t.findtext("property[@name='mlt_service']") or "").startswith("frei0r.mervo_")]
    services = sorted(t.findtext("property[@name='mlt_service']") for t in mervo)
    if services != sorted(f"frei0r.mervo_{e}" for e in EFFECTS):
        return [f"the project holds {services} (see {work}/timeline.png)"]

    # Each holds what its description starts it with.
    for t in mervo:
        effect = t.findtext("property[@name='mlt_service']")[len("frei0r.mervo_"):]
        description = ET.parse(os.path.join(source, "host", "frei0r", "kdenlive",
                                            f"mervo_{effect}.xml")).getroot()
        for p in description.findall("parameter"):
            held = t.findtext(f"property[@name='{p.get('name')}']") or ""
            if held != kdenlive_value(p):
                failures.append(f"{effect}: {p.get('name')} is {held!r}, the description "
                                f"starts it with {kdenlive_value(p)!r}")

    # The project as Kdenlive's renderer plays it, and the same without the Mervo compositions.
    frames = (B_STARTS[-1] + 7) * FPS
    failures += melt_render(project, os.path.join(work, "drop.mkv"), env, frames)
    for parent in root.iter():
        for t in [child for child in parent if child in mervo]:
            parent.remove(t)
    cut_project = os.path.join(work, "cut.kdenlive")
    ET.ElementTree(root).write(cut_project)
    melt_render(cut_project, os.path.join(work, "cut.mkv"), env, frames)
    shown = frames_of(os.path.join(work, "drop.mkv"), env, frames)
    cut = frames_of(os.path.join(work, "cut.mkv"), env, frames)
    clip_a = frames_of(os.path.join(work, "clipA.mkv"), env, frames)
    if not len(shown) == len(cut) == frames:
        return failures + [f"melt rendered {len(shown)} and {len(cut)} of {frames} frames"]

    inside = set()
    for t in mervo:
        effect = t.findtext("property[@name='mlt_service']")
        first = round(seconds_of(t.get("in")) * FPS)
        last = round(seconds_of(t.get("out")) * FPS)
        inside.update(range(first, last + 1))
        middle = range(first + 1, last)
        transition = [k for k in middle if shown[k] != cut[k] and shown[k] != clip_a[k]]
        if len(transition) < len(middle) * 3 // 4:
            failures.append(f"{effect} ({t.get('in')} to {t.get('out')}): only "
                            f"{len(transition)} of {len(middle)} frames show a transition")
        if shown[last] != cut[last]:
            failures.append(f"{effect}: its last frame is not the new clip's")
    outside = [k for k in range(frames) if k not in inside and shown[k] != cut[k]]
    if outside:
        failures.append(f"frames {outside[:5]} outside the compositions differ from the cut")
    # (Kdenlive warns "Unknown type" for every "fixed" parameter, its own descriptions' too.)
    if "showing the incoming frame" in open(os.path.join(work, "kdenlive.log")).read():
        failures.append("a mixer reported an error in Kdenlive's log")
    return failures


if __name__ == "__main__":
    sys.exit(main())
