# Finds what the Python module builds with: Debian's own Python 3 (whatever python3 comes first
# on the PATH, say a pyenv one, the module is for the python3 that python3-numpy installs into)
# and pybind11. Sets MERVO_PYTHON_AVAILABLE, and MERVO_PYTHON_EXECUTABLE for the tests.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
set(MERVO_PYTHON_AVAILABLE OFF)
if(Python3_FOUND)
  find_package(pybind11 CONFIG QUIET)
  if(pybind11_FOUND)
    set(MERVO_PYTHON_AVAILABLE ON)
  endif()
endif()
if(NOT MERVO_PYTHON_AVAILABLE)
  message(STATUS "Mervo: Python 3's headers or pybind11 (python3-pybind11) not found: "
                 "building without the Python module")
endif()
set(MERVO_PYTHON_EXECUTABLE ${Python3_EXECUTABLE})
