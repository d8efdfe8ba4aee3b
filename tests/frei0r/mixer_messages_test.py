#!/usr/bin/env python3
"""A mixer's message in melt, on a terminal and in a log: always a line of its own.

melt draws its progress ("Current Position: N" on a terminal, "Current Frame: N, percentage: P"
into a log) on one line that it rewrites in place, ending it with a carriage return only; a
message that began there would be overwritten by the next progress. So the message starts by
ending the line it is on, and ends with a newline.
Exit 77 when melt is missing.
  mixer_messages_test.py BUILD_DIR
"""
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile

from client_test_support import png, verdict

MESSAGE = b'mervo_water: kind "Snow" is not one of'


def melt_command(work):
    # The transition comes late, so that melt has drawn its position a few times before.
    return ["melt", os.path.join(work, "a.png"), "out=69", "-track", os.path.join(work, "b.png"),
            "out=69", "-transition", "frei0r.mervo_water", "in=60", "out=69", "a_track=0",
            "b_track=1", "kind=Snow", "-consumer", f"avformat:{work}/out.mkv", "vcodec=ffv1",
            "real_time=-1"]


def on_terminal(command):
    """What melt writes to a terminal (stdout and stderr are the terminal, as in a shell)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    output = b""
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:  # the child closed the terminal
            break
        if not data:
            break
        output += data
    os.waitpid(pid, 0)
    return output


def main():
    build = os.path.abspath(sys.argv[1])
    if not shutil.which("melt"):
        print("SKIP: melt is not installed")
        return 77
    os.environ["FREI0R_PATH"] = os.path.join(build, "lib", "frei0r-1")
    work = tempfile.mkdtemp()
    failures = []
    try:
        png(os.path.join(work, "a.png"), 320, 240, lambda x, y: (200, 20, 20))
        png(os.path.join(work, "b.png"), 320, 240, lambda x, y: (20, 20, 200))
        command = melt_command(work)

        # (melt opens the mixer afresh for each transition object it makes, and makes two
        # here, so the message may come once for each.)
        outputs = {"on a terminal": on_terminal(command),
                   "in a log": subprocess.run(command, capture_output=True).stderr}
        for where, output in outputs.items():
            at = [m.start() for m in re.finditer(re.escape(MESSAGE), output)]
            if not at:
                failures.append(f"no message {where}: {output[-300:]!r}")
            for start in at:
                end = output.find(b"\n", start)
                if output[start - 1:start] != b"\n":
                    failures.append(f"{where} the message follows "
                                    f"{output[max(0, start - 60):start]!r}")
                if end < 0 or b"\r" in output[start:end].rstrip(b"\r"):
                    failures.append(f"{where} the message does not end its line: "
                                    f"{output[start:start + 300]!r}")
    finally:
        shutil.rmtree(work)
    return verdict(failures, "the message is a line of its own on a terminal and in a log")


if __name__ == "__main__":
    sys.exit(main())
