// The Python module _mervo, which mervo/__init__.py loads and completes: effects(), render()
// and Transition over the host library. Every error of the host's raises ValueError with its
// message; the interpreter's lock is released while the plug-in works.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <mutex>

#include "host/lib/fit.h"
#include "host/lib/host_error.h"
#include "host/python/loaded_plugin.h"
#include "host/python/moving_transition.h"
#include "host/python/numpy_pictures.h"
#include "host/python/python_arguments.h"
#include "host/python/stills_render.h"

namespace py = pybind11;

namespace host::python {
namespace {

// As the mervo program's --threads allows.
constexpr int32_t kMostThreads = 1024;

// {"Water": ["Circles", ...], ...}: the effects by their short names, with their kinds'
// captions in the dialog's order.
py::dict Effects() {
  py::dict effects;
  for (const Effect& effect : LoadedPlugin().effects()) {
    // An effect without a "Mode" field gives null here and is listed with an empty list of
    // captions, so its name still appears in the dictionary.
    const Field* mode = effect.FindField("Mode");
    effects[py::str(effect.ShortName())] =
        py::cast(mode ? mode->captions : std::vector<std::string>());
  }
  return effects;
}

// An H x W x 3 array over bytes it owns.
py::array_t<uint8_t> ArrayOwning(std::vector<uint8_t> bytes, int32_t width, int32_t height) {
  // The bytes move to the heap because the array refers to them in place, long after this call
  // returns; the capsule's deleter frees them when the last array using them goes.
  auto owned = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
  const uint8_t* data = owned->data();
  py::capsule owner(owned.get(),
                    [](void* bytes) { delete static_cast<std::vector<uint8_t>*>(bytes); });
  // Released only once the capsule exists: were making the capsule to throw, `owned` would still
  // free the bytes, and without the release they would be freed twice.
  owned.release();
  // Passing a base object makes pybind11 wrap the data instead of copying it. No strides are
  // given, so the bytes have to be packed rows, height * width * 3 of them: 691200 for 640 x 360.
  return py::array_t<uint8_t>({py::ssize_t(height), py::ssize_t(width), py::ssize_t(3)}, data,
                              owner);
}

// Python objects are read into plain options and pictures first, the run is drawn from those
// alone, and the frames become arrays last. The size of `old` is the size of the results.
py::list Render(const std::string& effect, const py::array& old, const py::array& fresh,
                const RunArguments& arguments, const py::kwargs& settings) {
  const RunOptions options = ReadRunOptions(effect, arguments, settings);
  Picture stage, given;
  ReadArray(old, "old", false, stage);
  ReadArray(fresh, "new", false, given);
  std::vector<std::vector<uint8_t>> frames;
  {
    // The block bounds the time without the interpreter's lock: nothing inside may touch a Python
    // object. An exception leaving it takes the lock back before pybind11 turns it into a Python
    // error.
    py::gil_scoped_release unlocked;
    frames = RenderStills(options, stage, given);
  }
  py::list list;
  for (std::vector<uint8_t>& frame : frames) {
    list.append(ArrayOwning(std::move(frame), stage.width, stage.height));
  }
  return list;
}

// A Transition as Python holds it: the plug-in's object and the pictures of the frame being
// drawn, kept from frame to frame. One frame of an object at a time.
class PythonTransition {
 public:
  // The options are read before the lock is released, since the arguments are still Python
  // objects. `fresh_` and `stage_` get their fixed size here, while `old_` gets its pixels from
  // the first ReadArray.
  PythonTransition(const std::string& effect, int32_t width, int32_t height,
                   const RunArguments& arguments, const py::kwargs& settings) {
    const RunOptions options = ReadRunOptions(effect, arguments, settings);
    py::gil_scoped_release unlocked;
    transition_ = std::make_unique<MovingTransition>(options, width, height);
    fresh_ = Picture(width, height);
    stage_ = Picture(width, height);
  }

  ~PythonTransition() {
    // The plug-in's object goes under the exclusive hold, which another thread may have.
    py::gil_scoped_release unlocked;
    // Reset by hand, because members are destroyed after the body, when `unlocked` has already
    // taken the interpreter's lock back and waiting for the exclusive hold would stop the other
    // Python threads.
    transition_.reset();
  }

  // Reading the arrays and building the result need the interpreter's lock, fitting and drawing do
  // not, so the call gives it up twice: to wait for its turn on this object, and to draw.
  py::array_t<uint8_t> Frame(const py::array& old, const py::array& fresh,
                             const py::handle& elapsed) {
    const int32_t at = WholeNumber(elapsed, "elapsed");
    CheckStageSize(old, "old");
    // Declared outside the block and locked inside it, so that the turn lasts until the return,
    // past the copy out of `stage_`.
    std::unique_lock busy(busy_, std::defer_lock);
    {
      py::gil_scoped_release unlocked;
      // Waiting here with the interpreter's lock held would deadlock: the thread that has `busy_`
      // needs that lock to read its arrays and to return its frame.
      busy.lock();
    }
    ReadArray(old, "old", false, old_);
    ReadArray(fresh, "new", false, given_);
    {
      py::gil_scoped_release unlocked;
      // Only `new` is fitted; `old` was checked to have the stage's size already.
      FitToStageInto(given_, fresh_, "new");
      transition_->Frame(old_, fresh_, at, stage_);
    }
    // A copy, since the next call draws over `stage_`; arrays handed out earlier keep their
    // frames.
    return ArrayOf(stage_);
  }

  // The stl conversion makes a fresh Python list of this at each access, so changing that list
  // leaves the steps as they were.
  const std::vector<int32_t>& frames() const { return transition_->steps(); }
  int32_t width() const { return transition_->width(); }
  int32_t height() const { return transition_->height(); }

 private:
  void CheckStageSize(const py::array& array, const std::string& name) const {
    // An array without three dimensions passes here and is refused by ReadArray, whose message
    // shows its shape. Shapes are height first, messages width first: for a 640 x 360 transition,
    // shape (480, 640, 3) is reported as 640 x 480.
    if (array.ndim() == 3 && (array.shape(0) != height() || array.shape(1) != width())) {
      throw HostError(name + " is " + std::to_string(array.shape(1)) + " x " +
                      std::to_string(array.shape(0)) + ", not the transition's " +
                      std::to_string(width()) + " x " + std::to_string(height()));
    }
  }

  std::unique_ptr<MovingTransition> transition_;
  // Held for a whole Frame call: it guards the four pictures below and gives MovingTransition the
  // one call at a time it asks for.
  std::mutex busy_;
  Picture old_, given_, fresh_, stage_;
};

}  // namespace
}  // namespace host::python

PYBIND11_MODULE(_mervo, m) {
  using namespace host::python;
  using host::HostError;
  // Each doc string starts with the call as Python users write it; pybind11's own would list
  // every option as an "object".
  py::options options;
  // In force while `options` lives, which is to the end of this module's set-up, so it covers
  // every definition below.
  options.disable_function_signatures();
  py::register_exception_translator([](std::exception_ptr error) {
    try {
      // An exception of another type leaves this function again, and pybind11 offers it to the
      // next translator.
      if (error) std::rethrow_exception(error);
    } catch (const HostError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });

  m.def(
      "load_plugin",
      [](const std::vector<std::string>& folders) {
        // `folders` is already a vector of C++ strings here, so nothing below needs the
        // interpreter.
        py::gil_scoped_release unlocked;
        LoadPlugin(folders);
      },
      py::arg("folders"),
      "load_plugin(folders)\n\nLoads mervo.x32 from the first of the folders that holds it.");
  m.def(
      "plugin_path", [] { return LoadedPlugin().path(); }, "The loaded plug-in's file.");
  m.def(
      "protocol_version", [] { return LoadedPlugin().library().protocol_version; },
      "protocol_version() -> int\n\nThe plug-in protocol version of the loaded mervo.x32.");
  m.def(
      "version", [] { return std::string(MERVO_VERSION); }, "This module's version.");
  m.def(
      "set_threads",
      [](const py::handle& count) {
        // Read before the release, as the conversion and its error text both call into Python.
        const int32_t threads = WholeNumber(count, "count");
        if (threads < 0 || threads > kMostThreads) {
          throw HostError("count " + std::to_string(threads) + " is not 0 (one per processor) to " +
                          std::to_string(kMostThreads));
        }
        py::gil_scoped_release unlocked;
        // The exclusive hold waits for running frame_at calls to end, so the count does not change
        // under a frame.
        std::unique_lock lock(PluginCalls());
        LoadedPlugin().SetThreadCount(uint32_t(threads));
      },
      py::arg("count"),
      "set_threads(count)\n\n"
      "The threads a frame's pixel work may use, 0 for one per processor this process may use\n"
      "(the default). The frames are the same for any number.");

  m.def("effects", &Effects,
        "effects() -> dict\n\n"
        "The effects the plug-in publishes, by name, each with its kinds' captions in order.");

  m.def(
      "render",
      [](const std::string& effect, const py::array& old, const py::array& fresh, py::object kind,
         py::object duration, py::object fps, py::object elapsed, py::object seed, py::object cast,
         py::object easing, const py::kwargs& settings) {
        // The braces fill RunArguments by position, and its members share one type: a swapped pair
        // would compile and hand, say, the seed over as the elapsed times.
        return Render(effect, old, fresh, {kind, duration, fps, elapsed, seed, cast, easing},
                      settings);
      },
      py::arg("effect"), py::arg("old"), py::arg("new"), py::kw_only(),
      py::arg("kind") = py::none(), py::arg("duration") = 2000, py::arg("fps") = 30,
      py::arg("elapsed") = py::none(), py::arg("seed") = 0, py::arg("cast") = py::none(),
      py::arg("easing") = py::none(),
      "render(effect, old, new, *, kind=None, duration=2000, fps=30, elapsed=None, seed=0,\n"
      "       cast=None, easing=None, **settings) -> list of H x W x 3 uint8 arrays\n\n"
      "The stage after every step of a run from the still picture old to new (fitted to old's\n"
      "size), as `mervo render` writes 0000.png, 0001.png, ... for the same arguments.");

  py::class_<PythonTransition>(m, "Transition",
                               "Transition(effect, width, height, *, kind=None, duration=2000,\n"
                               "           fps=30, elapsed=None, seed=0, cast=None, easing=None,\n"
                               "           **settings)\n\n"
                               "Frames between moving pictures: frame(old, new, elapsed) is the\n"
                               "frame a run between the stills old and new shows at that step.")
      .def(py::init([](const std::string& effect, py::object width, py::object height,
                       py::object kind, py::object duration, py::object fps, py::object elapsed,
                       py::object seed, py::object cast, py::object easing,
                       const py::kwargs& settings) {
             return std::make_unique<PythonTransition>(
                 effect, WholeNumber(width, "width"), WholeNumber(height, "height"),
                 RunArguments{kind, duration, fps, elapsed, seed, cast, easing}, settings);
           }),
           py::arg("effect"), py::arg("width"), py::arg("height"), py::kw_only(),
           py::arg("kind") = py::none(), py::arg("duration") = 2000, py::arg("fps") = 30,
           py::arg("elapsed") = py::none(), py::arg("seed") = 0, py::arg("cast") = py::none(),
           py::arg("easing") = py::none())
      .def("frame", &PythonTransition::Frame, py::arg("old"), py::arg("new"), py::arg("elapsed"),
           "frame(old, new, elapsed) -> H x W x 3 uint8 array\n\n"
           "The frame at the step at `elapsed` ms between old (of the stage's size) and new\n"
           "(fitted to it), whatever frames came before.")
      .def_property_readonly("frames", &PythonTransition::frames, "The steps' elapsed times in ms.")
      .def_property_readonly("width", &PythonTransition::width)
      .def_property_readonly("height", &PythonTransition::height);
}
