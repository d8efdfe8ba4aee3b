# Run by `cmake --install` when MERVO_LINK_FREI0R is set in the environment (make install
# LINK_FREI0R=1): links the installed mixers into ~/.frei0r-1/lib, the folder that MLT (melt,
# Kdenlive) and GStreamer read besides their system folders, so that an installation under a
# prefix of their own (~/.local) is found with no FREI0R_PATH. A mixer finds the library the
# four share at $ORIGIN/../mervo, and $ORIGIN is the folder of the link, not of its target: so
# ~/.frei0r-1/mervo links to the installed lib/mervo as well. Anything in the way that is not
# a link is left alone, and the install fails saying so before it links anything.
if(NOT "$ENV{MERVO_LINK_FREI0R}" MATCHES "^(1|ON|on|yes|YES|true|TRUE)$")
  return()
endif()
if("$ENV{DESTDIR}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "")
  set(prefix "${CMAKE_INSTALL_PREFIX}")
  set(home "$ENV{HOME}/.frei0r-1")
  file(GLOB mixers "${prefix}/lib/frei0r-1/mervo_*.so")
  if(NOT mixers)
    message(FATAL_ERROR "LINK_FREI0R: no mixers in ${prefix}/lib/frei0r-1 to link")
  endif()
  set(links "${home}/mervo=${prefix}/lib/mervo")
  foreach(mixer IN LISTS mixers)
    get_filename_component(name "${mixer}" NAME)
    list(APPEND links "${home}/lib/${name}=${mixer}")
  endforeach()
  # Everything is checked before anything is linked.
  foreach(pair IN LISTS links)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 link)
    if(EXISTS "${link}" AND NOT IS_SYMLINK "${link}")
      message(FATAL_ERROR "LINK_FREI0R: ${link} is not a link; nothing was linked (move it away)")
    endif()
  endforeach()
  file(MAKE_DIRECTORY "${home}/lib")
  foreach(pair IN LISTS links)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 link)
    list(GET pair 1 target)
    file(REMOVE "${link}")
    file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
    message(STATUS "Linked: ${link} -> ${target}")
  endforeach()
else()
  message(STATUS "LINK_FREI0R: nothing linked (DESTDIR is set, or HOME is not)")
endif()
