/*
 * Turns the loosely typed arguments of a Python call into one checked RunOptions. Small readers
 * each accept certain Python types and raise HostError with the option's name for others; a table
 * maps the keyword settings to these readers. ReadRunOptions runs them in a fixed order and has
 * the finished options checked as a whole. Everything here handles Python objects, so the
 * interpreter's lock must be held throughout.
 */
#include "host/python/python_arguments.h"

#include <pybind11/numpy.h>

#include <limits>

#include "host/lib/host_error.h"
#include "host/python/numpy_pictures.h"

namespace py = pybind11;

namespace host::python {
namespace {

// The value's repr, so that a string shows its quotes and "5" can be told from 5 in a message.
std::string Shown(const py::handle& value) {
  return std::string(py::repr(value));
}

std::string Text(const py::handle& value, const std::string& name) {
  if (!py::isinstance<py::str>(value)) {
    throw HostError(name + " " + Shown(value) + " is not a string");
  }
  return value.cast<std::string>();
}

// Kinds, directions and member names: a caption or a name, or a number.
std::string CaptionOrNumber(const py::handle& value, const std::string& name) {
  // A string passes as it is; whether it names anything is not decided here.
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // Python's bool is a kind of int and would pass the index test, making True the number 1, so it
  // is excluded. The integer 3 becomes "3", the same as the string.
  if (PyIndex_Check(value.ptr()) && !py::isinstance<py::bool_>(value)) {
    return std::to_string(WholeNumber(value, name));
  }
  throw HostError(name + " " + Shown(value) + " is neither a caption nor a number");
}

// "8x6", or a pair of numbers (8, 6).
std::string Pieces(const py::handle& value) {
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  // Only a tuple or list of exactly two entries counts as a pair; (8, 6) becomes "8x6", the form a
  // string would have.
  if ((py::isinstance<py::tuple>(value) || py::isinstance<py::list>(value)) &&
      py::len(value) == 2) {
    const py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
    return std::to_string(WholeNumber(pair[0], "pieces")) + "x" +
           std::to_string(WholeNumber(pair[1], "pieces"));
  }
  throw HostError("pieces " + Shown(value) + " is neither \"XxY\" nor a pair of numbers");
}

bool Flag(const py::handle& value, const std::string& name) {
  // Strict on purpose of clear errors: 0, 1 and None are refused rather than read by their truth
  // value.
  if (!py::isinstance<py::bool_>(value)) {
    throw HostError(name + " " + Shown(value) + " is not True or False");
  }
  return value.cast<bool>();
}

std::vector<uint8_t> Bytes(const py::handle& value, const std::string& name) {
  if (!py::isinstance<py::bytes>(value) && !PyByteArray_Check(value.ptr())) {
    throw HostError(name + " is not bytes (a settings stream as the asset writes it)");
  }
  // Both branches carry the length along, so zero bytes inside the stream do not cut it short.
  const std::string bytes =
      py::isinstance<py::bytes>(value)
          ? value.cast<std::string>()
          : std::string(PyByteArray_AsString(value.ptr()), size_t(PyByteArray_Size(value.ptr())));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

using Value = const py::handle&;
using SettingReader = void (*)(Value value, RunOptions& options);
// One row of the table below. The readers are lambdas without captures, which convert to plain
// function pointers, so each has to spell out its option's name for the messages.
struct Setting {
  const char* name;
  SettingReader read;
};

// The settings by the mixers' parameter names, in the order messages list them.
const Setting kSettings[] = {
    {"direction",
     [](Value v, RunOptions& o) { o.settings.direction = CaptionOrNumber(v, "direction"); }},
    {"size", [](Value v, RunOptions& o) { o.settings.size = WholeNumber(v, "size"); }},
    {"deformation",
     [](Value v, RunOptions& o) { o.settings.deformation = WholeNumber(v, "deformation"); }},
    {"pieces", [](Value v, RunOptions& o) { o.settings.pieces = Pieces(v); }},
    {"border", [](Value v, RunOptions& o) { o.settings.border = Flag(v, "border"); }},
    {"start_color",
     [](Value v, RunOptions& o) { o.settings.start_color = Text(v, "start_color"); }},
    {"end_color", [](Value v, RunOptions& o) { o.settings.end_color = Text(v, "end_color"); }},
    {"member", [](Value v, RunOptions& o) { o.settings.member = CaptionOrNumber(v, "member"); }},
    {"settings", [](Value v, RunOptions& o) { o.stored = Bytes(v, "settings"); }},
};

// Starts with "kind", which is a parameter of its own and so has no row in the table, though users
// see it as a setting like the others.
std::string SettingNames() {
  std::string names = "kind";
  for (const Setting& setting : kSettings) names += std::string(", ") + setting.name;
  return names;
}

// Names are compared exactly, case included. A misspelt keyword ends up here through **settings,
// and the error lists the valid names.
void ReadSetting(const std::string& name, const py::handle& value, RunOptions& options) {
  for (const Setting& setting : kSettings) {
    if (name == setting.name) {
      setting.read(value, options);
      return;
    }
  }
  throw HostError("unknown setting " + name + "; the settings are " + SettingNames());
}

// None leaves the options without a cast. An array is read with its alpha kept, unlike the stage
// pictures, and anything that is a string or has __fspath__ is taken as a file name.
void ReadCast(const py::handle& cast, RunOptions& options) {
  if (cast.is_none()) return;
  if (py::isinstance<py::array>(cast)) {
    CastPicture picture{"cast", {}};
    ReadArray(py::reinterpret_borrow<py::array>(cast), "cast", true, picture.picture);
    options.cast_picture = std::move(picture);
    return;
  }
  if (py::isinstance<py::str>(cast) || py::hasattr(cast, "__fspath__")) {
    // fsdecode accepts strings and path objects alike and gives back a string.
    options.cast_file = py::module_::import("os").attr("fsdecode")(cast).cast<std::string>();
    return;
  }
  throw HostError("cast " + Shown(cast) + " is neither a picture array nor a file name");
}

std::vector<int32_t> ElapsedList(const py::handle& value) {
  // A string can be iterated too, so it is refused by name; otherwise "500" would be taken apart
  // into characters.
  if (py::isinstance<py::str>(value) || !py::hasattr(value, "__iter__")) {
    throw HostError("elapsed " + Shown(value) + " is not a list of milliseconds");
  }
  std::vector<int32_t> times;
  for (const py::handle item : value) {
    // Entries are counted from 1 in messages: a bad second value is reported as "elapsed entry 2".
    times.push_back(WholeNumber(item, "elapsed entry " + std::to_string(times.size() + 1)));
  }
  return times;
}

}  // namespace

int32_t WholeNumber(const py::handle& value, const std::string& name) {
  if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) {
    throw HostError(name + " " + Shown(value) + " is not a whole number");
  }
  // PyNumber_Index returns a new reference, which reinterpret_steal takes over without counting it
  // again.
  const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
  int overflow = 0;
  const long long whole = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  // For a number beyond long long, such as 2**80, the call returns -1 and sets `overflow`, so the
  // flag must be tested or -1 would pass as the value. 2**31 fits long long and is caught by the
  // comparison with 2147483647.
  if (overflow || whole < std::numeric_limits<int32_t>::min() ||
      whole > std::numeric_limits<int32_t>::max()) {
    throw HostError(name + " " + Shown(value) + " is out of range");
  }
  return int32_t(whole);
}

RunOptions ReadRunOptions(const std::string& effect, const RunArguments& arguments,
                          const py::kwargs& settings) {
  RunOptions options;
  options.effect = effect;
  // None means not given: the option keeps the value RunOptions starts with. The same goes for
  // elapsed and easing below.
  if (!arguments.kind.is_none()) options.settings.kind = CaptionOrNumber(arguments.kind, "kind");
  options.duration = WholeNumber(arguments.duration, "duration");
  options.fps = WholeNumber(arguments.fps, "fps");
  if (!arguments.elapsed.is_none()) options.elapsed = ElapsedList(arguments.elapsed);
  const int32_t seed = WholeNumber(arguments.seed, "seed");
  // Refused before the conversion to unsigned, which would turn -1 into 4294967295.
  if (seed < 0) throw HostError("seed " + std::to_string(seed) + " is out of range: 0 to 86399999");
  options.seed = uint32_t(seed);
  if (!arguments.easing.is_none()) {
    const std::string text = Text(arguments.easing, "easing");
    const std::optional<Easing> easing = ParseEasing(text);
    if (!easing) throw HostError("easing \"" + text + "\" is not " + kEasingChoices);
    options.easing = *easing;
  }
  ReadCast(arguments.cast, options);
  // Read in the order of the call, so with several bad settings the first one written is reported.
  for (const auto& [name, value] : settings) ReadSetting(py::str(name), value, options);
  // Comes last because it judges the complete options, after each value has passed its own reader.
  CheckRunOptions(options);
  return options;
}

}  // namespace host::python
