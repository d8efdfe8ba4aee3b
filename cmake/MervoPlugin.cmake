# mervo_plugin_library(TARGET NAME SOURCES... LIBS...): a plug-in shared object named NAME.x32
# that exports the entry points and nothing else.
set(MERVO_PLUGIN_EXPORTS ${CMAKE_BINARY_DIR}/mervo_plugin_exports.map CACHE INTERNAL "")
# Written through configure_file, which touches the file only when its text changes, so that
# configuring again does not relink the plug-in.
file(WRITE ${MERVO_PLUGIN_EXPORTS}.in
     "{\n  global:\n    DllGetClassForm;\n    DllCanUnloadNow;\n    DllGetClassObject;\n"
     "    DllGetInterface;\n    DllGetClassInfo;\n    DllResetGenerator;\n"
     "    DllSetThreadCount;\n  local:\n    *;\n};\n")
configure_file(${MERVO_PLUGIN_EXPORTS}.in ${MERVO_PLUGIN_EXPORTS} COPYONLY)
function(mervo_plugin_library name output_name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS} "$<LINK_LIBRARY:WHOLE_ARCHIVE,mervo_kit_abi>")
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${output_name} SUFFIX ".x32"
                                           CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    # A 32-bit PE DLL: the .def file exports the entry points by name and by ordinal, and the
    # compiler's runtime is linked in, so that the DLL needs only system DLLs.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/windows/mervo.def)
    target_link_options(${name} PRIVATE -static-libgcc -static-libstdc++ "-Wl,--no-undefined")
  else()
    target_link_options(${name} PRIVATE "-Wl,--version-script=${MERVO_PLUGIN_EXPORTS}"
                        "-Wl,--no-undefined")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${MERVO_PLUGIN_EXPORTS})
  endif()
endfunction()

