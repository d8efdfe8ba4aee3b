#!/usr/bin/env python3
"""The benchmark tables of `make bench`: every kind's step at 1920 x 1080 and 4096 x 2160 on one
core, beside a memcpy of the frame and ffmpeg's xfade "fade" measured in the same run; every
kind at 4096 x 2160 on 1, 2, 4 and 8 threads; the frei0r mixers' replay after a seek on 1, 2, 4
and 8 threads; and the host's write costs per output format. Prints Markdown
(docs/performance.md holds the latest).

  bench/run_bench.py [--build build/release] [--core N] [--filter REGEX] [--skip WHAT,...]

WHAT is one of one-core, threads, replay, host. The core defaults to the last one (other work
tends to start on the first ones); the machine may be shared, so each kind's ratio is taken to
the memcpy measured right before its own run, on one core in both tables."""
import argparse
import json
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile

SIZES = [(1920, 1080), (4096, 2160)]


def pinned(core, command):
    return (["taskset", "-c", str(core)] if shutil.which("taskset") else []) + command


def run_json(command):
    out = subprocess.run(command + ["--benchmark_format=json"], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"]


def ffmpeg_seconds(core, args):
    """User and system CPU seconds ffmpeg reports (-benchmark) for one run."""
    result = subprocess.run(pinned(core, ["ffmpeg", "-hide_banner", "-nostdin", "-benchmark",
                                          "-threads", "1", "-filter_threads", "1",
                                          "-filter_complex_threads", "1"] + args),
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.strip().splitlines()[-1] if result.stderr else "ffmpeg")
    match = re.search(r"utime=([\d.]+)s stime=([\d.]+)s", result.stderr)
    return float(match.group(1)) + float(match.group(2))


def xfade_ms(core, width, height, frames=60):
    """ms a frame of xfade "fade" in gbrp, one filter thread, reading raw frames subtracted."""
    with tempfile.TemporaryDirectory(prefix="mervo-xfade-") as folder:
        inputs = []
        for name, source in (("a", "testsrc2"), ("b", "smptehdbars")):
            path = os.path.join(folder, name + ".raw")
            subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-f",
                            "lavfi", "-i", f"{source}=s={width}x{height}", "-frames:v", "1",
                            "-pix_fmt", "gbrp", "-f", "rawvideo", path], check=True)
            inputs += ["-stream_loop", "-1", "-framerate", "30", "-f", "rawvideo", "-pix_fmt",
                       "gbrp", "-s", f"{width}x{height}", "-i", path]
        fade = ffmpeg_seconds(core, inputs + [
            "-filter_complex", "[0][1]xfade=transition=fade:duration=30:offset=0,format=gbrp",
            "-frames:v", str(frames), "-f", "null", "-"])
        read = ffmpeg_seconds(core, inputs + ["-map", "0:v", "-map", "1:v", "-frames:v",
                                              str(frames), "-f", "null", "-"])
    return max(fade - read, 1e-9) * 1000 / frames


def machine():
    model = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{model}, {os.cpu_count()} cores, {platform.system()} {platform.release()}"


def kinds_table(rows, xfade):
    names = []
    for r in rows:
        name = r["name"].split("/iterations")[0].split("/", 1)[1]
        if name not in names:
            names.append(name)
    sizes = [f"{w}x{h}" for w, h in SIZES]
    by = {(r["name"].split("/", 1)[0], r["name"].split("/iterations")[0].split("/", 1)[1]): r
          for r in rows}
    head = "| kind |" + "".join(f" {s} ms | x memcpy |" + (" x xfade |" if xfade else "")
                                for s in sizes)
    lines = [head, "|---|" + "---:|" * (len(sizes) * (3 if xfade else 2))]
    for name in names:
        cells = []
        for s in sizes:
            r = by.get((s, name))
            if not r:
                cells += ["", ""] + ([""] if xfade else [])
                continue
            cells += [f"{r['median_ms']:.1f}", f"{r['x_memcpy']:.1f}"]
            if xfade:
                cells.append(f"{r['median_ms'] / xfade[s]:.1f}")
            if r.get("allocs/frame", 0):
                cells[-1] += f" ({r['allocs/frame']:.2f} allocs/frame)"
        lines.append(f"| {name} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


THREAD_COUNTS = [1, 2, 4, 8]


def threads_table(rows):
    """Per kind: the step's wall time on each thread count, its speed-up against one thread, and
    at the most threads its ratio to the one-core memcpy."""
    table, names = {}, []
    for r in rows:
        name, threads = re.match(r"\d+x\d+/(.*)/threads:(\d+)", r["name"]).groups()
        if name not in names:
            names.append(name)
        table[(name, int(threads))] = r
    most = THREAD_COUNTS[-1]
    head = "| kind | 1 thread ms |" + "".join(f" {n} threads ms | speed-up |"
                                             for n in THREAD_COUNTS[1:])
    head += f" x memcpy at {most} |"
    lines = [head, "|---|" + "---:|" * (1 + 2 * (len(THREAD_COUNTS) - 1) + 1)]
    slowest = None
    for name in names:
        one = table.get((name, 1))
        cells = [f"{one['median_ms']:.1f}" if one else ""]
        for n in THREAD_COUNTS[1:]:
            r = table.get((name, n))
            if not r:
                cells += ["", ""]
                continue
            cells.append(f"{r['median_ms']:.1f}")
            cells.append(f"{one['median_ms'] / r['median_ms']:.2f}" if one else "")
        r = table.get((name, most))
        cells.append(f"{r['x_memcpy']:.1f}" if r else "")
        if r and (slowest is None or r["x_memcpy"] > slowest[1]):
            slowest = (name, r["x_memcpy"], r["median_ms"])
        lines.append(f"| {name} | " + " | ".join(cells) + " |")
    if slowest:
        lines.append(f"\nSlowest at {most} threads: {slowest[0]}, {slowest[2]:.1f} ms, "
                     f"{slowest[1]:.1f} x a one-core memcpy of the frame (the goal: 4.2).")
    return "\n".join(lines)


def replay_table(rows):
    """Per kind: the wall time of the replay to the last frame and of one frame played forward,
    on each thread count, with the speed-up against one thread."""
    table, labels = {}, {}
    for r in rows:
        what = "replay" if r["name"].startswith("BM_ReplayToTheLastFrame") else "forward"
        kind, threads = (int(v) for v in re.search(r"kind:(\d+)/threads:(\d+)", r["name"]).groups())
        table[(what, kind, threads)] = r["real_time"] if what == "replay" else r["ms_per_frame"]
        labels[kind] = r.get("label", "").split(", 60 steps")[0]
    head = "| mixer | call |" + "".join(f" {n} thread{'s' if n > 1 else ''} ms |" +
                                        (" speed-up |" if n > 1 else "") for n in THREAD_COUNTS)
    lines = [head, "|---|---|" + "---:|" * (1 + 2 * (len(THREAD_COUNTS) - 1))]
    for kind in sorted(labels):
        for what, call in (("replay", "seek to frame 59"), ("forward", "a frame, playing on")):
            one = table.get((what, kind, 1))
            cells = [f"{one:.1f}" if one else ""]
            for n in THREAD_COUNTS[1:]:
                t = table.get((what, kind, n))
                cells += [f"{t:.1f}", f"{one / t:.2f}" if one else ""] if t else ["", ""]
            lines.append(f"| {labels[kind]} | {call} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def host_table(rows):
    lines = ["| write | 1920x1080 ms | x memcpy | 4096x2160 ms | x memcpy |", "|---|---:|---:|---:|---:|"]
    table = {}
    for r in rows:
        name = r["name"]
        width = re.search(r"width:(\d+)", name).group(1)
        if name.startswith("BM_PngPool"):
            continue
        what = name.split("/")[0][3:]
        label = r.get("label", "")
        key = f"{what} {label}".strip()
        table.setdefault(key, {})[width] = r
    for key, per in table.items():
        cells = []
        for width in ("1920", "4096"):
            r = per.get(width)
            cells += [f"{r['median_ms']:.2f}", f"{r['x_memcpy']:.1f}"] if r else ["", ""]
        lines.append(f"| {key} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def pool_table(rows):
    lines = ["| PNG threads | 1920x1080 frames/s | 4096x2160 frames/s |", "|---:|---:|---:|"]
    table = {}
    for r in rows:
        if not r["name"].startswith("BM_PngPool"):
            continue
        width = re.search(r"width:(\d+)", r["name"]).group(1)
        threads = int(re.search(r"threads:(\d+)", r["name"]).group(1))
        table.setdefault(threads, {})[width] = r["fps"]
    for threads in sorted(table):
        lines.append(f"| {threads} | {table[threads].get('1920', 0):.1f} | "
                     f"{table[threads].get('4096', 0):.1f} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--core", type=int, default=(os.cpu_count() or 1) - 1)
    parser.add_argument("--filter", default=".", help="which kinds (a regular expression)")
    parser.add_argument("--skip", default="", help="tables to leave out, comma-separated: "
                        "one-core, threads, replay, host")
    args = parser.parse_args()
    skip = set(filter(None, args.skip.split(",")))
    bench = os.path.join(args.build, "bench")

    print(f"Machine: {machine()}; one core: {args.core}.\n")
    if "one-core" not in skip:
        one_core(args, bench)
    if "threads" not in skip:
        threads = run_json([os.path.join(bench, "bench_threads"),
                            f"--benchmark_filter={args.filter}"])
        print("\nEvery kind's step at 4096x2160 on the engine's threads (wall time, median of a "
              "60-frame run; speed-up against one thread; x memcpy against a one-core memcpy of "
              "the frame measured before each run):\n")
        print(threads_table(threads))
    replay = os.path.join(bench, "bench_frei0r_replay")
    if "replay" not in skip and os.path.exists(replay):
        print("\nThe frei0r mixers at 1920x1080 by their threads parameter (wall time): the replay "
              "after a seek (frame 0, then frame 59 of a 2 s run at 30 fps; the mean of 3) and "
              "one frame of the 60 played in order (the median of 3 runs):\n")
        print(replay_table(run_json([replay])))
    if "host" not in skip:
        host_tables(args, bench)
    return 0


def one_core(args, bench):
    kinds = run_json(pinned(args.core, [os.path.join(bench, "bench_kinds"),
                                        f"--benchmark_filter={args.filter}"]))
    xfade = {}
    if shutil.which("ffmpeg"):
        try:
            xfade = {f"{w}x{h}": xfade_ms(args.core, w, h) for w, h in SIZES}
        except (RuntimeError, subprocess.CalledProcessError) as e:
            print(f"(ffmpeg's xfade could not be measured: {e})\n")
    print("Every kind's step (RenderFrame and the copy to the stage), median of a 60-frame run:\n")
    print(kinds_table(kinds, xfade))
    if xfade:
        print("\nffmpeg xfade \"fade\" (gbrp, one filter thread, reading raw frames subtracted): " +
              ", ".join(f"{s} {ms:.2f} ms" for s, ms in xfade.items()))


def host_tables(args, bench):
    host = os.path.join(bench, "bench_host")
    if os.path.exists(host):
        writes = run_json(pinned(args.core, [host, "--benchmark_filter=Y4m|Pipe|PngFrame"]))
        print("\nThe host's write of one frame, per output format:\n")
        print(host_table(writes))
        pool = run_json([host, "--benchmark_filter=PngPool"])
        print(f"\nPNG frames through the folder sink (wall time, {os.cpu_count()} cores):\n")
        print(pool_table(pool))


if __name__ == "__main__":
    sys.exit(main())
