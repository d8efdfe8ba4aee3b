// The options render() and Transition() take, from Python's objects to a RunOptions: kind,
// duration, fps, elapsed, seed, cast and easing by keyword, and the settings by the mixers'
// names (direction, size, deformation, pieces, border, start_color, end_color, member,
// settings). A value of the wrong kind raises HostError naming the option, as a bad value does.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "host/python/run_options.h"

namespace host::python {

struct RunArguments {
  pybind11::object kind, duration, fps, elapsed, seed, cast, easing;
};

RunOptions ReadRunOptions(const std::string& effect, const RunArguments& arguments,
                          const pybind11::kwargs& settings);

// A whole number (an int or anything with __index__ but a bool) within int32_t; raises
// HostError naming it `name` otherwise.
int32_t WholeNumber(const pybind11::handle& value, const std::string& name);

}  // namespace host::python
