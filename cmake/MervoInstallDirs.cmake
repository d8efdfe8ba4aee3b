# Where an installation puts things, relative to its prefix (/usr, /usr/local or any folder; the
# tree can be moved afterwards). The build tree lays out bin/ and lib/mervo/ the same way, so
# that bin/mervo finds ../lib/mervo/mervo.x32 in both.
set(MERVO_INSTALL_BINDIR bin)
set(MERVO_INSTALL_PLUGINDIR lib/mervo)
set(MERVO_INSTALL_INCLUDEDIR include)
set(MERVO_INSTALL_CMAKEDIR lib/cmake/mervo)
set(MERVO_INSTALL_DOCDIR share/doc/mervo)
# Where Debian's python3 finds packages under /usr, and the package mervo/ there.
set(MERVO_INSTALL_PYTHONPATH lib/python3/dist-packages)
set(MERVO_INSTALL_PYTHONDIR ${MERVO_INSTALL_PYTHONPATH}/mervo)
