# The Debian package (make deb): CPack's DEB generator over the install rules, so that the
# package holds exactly what `cmake --install` lays out, under /usr. Depends come from the
# shared libraries the programs and the plug-in link (dpkg-shlibdeps), plus the font the
# plug-in falls back to, and, with the Python module, the python3 it was built for and numpy;
# ffmpeg, for video files, is recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mervo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Mervo maintainers <maintainers@mervo.invalid>"
    CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "image transitions: Water, Fire, Wind and Earth")
set(CPACK_PACKAGE_DESCRIPTION
    "Mervo renders four transition effects, Water, Fire, Wind and Earth, in\n"
    "28 kinds, frame by frame, from the picture on the stage to the picture it\n"
    "leads to. The mervo program renders single transitions and whole movies\n"
    "to PNG frames or video, edits a transition's settings in the effect's\n"
    "options dialog, draws thumbnails and lists what the plug-in publishes.\n"
    "\n"
    "The package also holds the plug-in protocol header, a pkg-config file\n"
    "and a CMake package, for hosts of the plug-in written by others.")
if(TARGET mervo_python)
  list(APPEND CPACK_PACKAGE_DESCRIPTION
       "\n\nThe Python module mervo renders the transitions on numpy frames.")
endif()
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # mervo_1.1.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
if(TARGET mervo_python)
  # The extension's file name carries the Python version it was built for.
  math(EXPR mervo_next_python_minor "${Python3_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~)"
         ", python3 (<< ${Python3_VERSION_MAJOR}.${mervo_next_python_minor}), python3-numpy")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
