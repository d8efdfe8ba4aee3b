"""Mervo's transitions on numpy frames: Water, Fire, Wind and Earth in 28 kinds.

    import mervo
    mervo.effects()                      # {"Water": ["Circles", ...], ...}
    frames = mervo.render("Water", old, new, kind="Rain 2")
    t = mervo.Transition("Earth", 1920, 1080, kind="Puzzle", pieces="8x6")
    frame = t.frame(old, new, t.frames[5])
    mervo.set_threads(4)                 # threads for a frame's pixel work (0: every processor)

Pictures are H x W x 3 or 4 uint8 arrays (RGB or RGBA; the alpha of old and new is ignored);
frames come back H x W x 3 (RGB). Bad input raises ValueError. See docs/python.md.

The plug-in mervo.x32 is loaded on import: from $MERVO_PLUGINS when it is set, else from
lib/mervo/ of the tree this package lies in (lib/python3/dist-packages/mervo/).
"""
import os as _os

from . import _mervo


def _plugin_folders():
    folders = []
    if _os.environ.get("MERVO_PLUGINS"):
        folders.append(_os.environ["MERVO_PLUGINS"])
    here = _os.path.dirname(_os.path.abspath(__file__))
    folders.append(_os.path.normpath(_os.path.join(here, "..", "..", "..", "mervo")))
    return folders


try:
    _mervo.load_plugin(_plugin_folders())
except ValueError as error:
    raise ImportError(f"mervo: {error}") from None

from ._mervo import Transition, effects, render, set_threads  # noqa: E402

__version__ = _mervo.version()
plugin_path = _mervo.plugin_path()
protocol_version = _mervo.protocol_version()

__all__ = ["Transition", "effects", "render", "set_threads", "plugin_path", "protocol_version"]
