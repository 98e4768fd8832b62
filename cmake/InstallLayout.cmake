# Where an installed Lintel keeps its parts (GNU layout), and the header the
# host is built with that says where its plug-ins are from the program's
# folder. Included before the targets exist.
include(GNUInstallDirs)

set(LINTEL_INSTALL_PLUGINSDIR ${CMAKE_INSTALL_LIBDIR}/lintel/plug_ins)
set(LINTEL_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/lintel)
set(LINTEL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/lintel)
set(LINTEL_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/lintel)
set(LINTEL_INSTALL_COMPLETIONSDIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Relative, so that a tree installed under one prefix and moved as a whole
# still finds its plug-ins.
file(RELATIVE_PATH LINTEL_PLUGINS_FROM_BINDIR
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/lintel/plug_ins)
file(RELATIVE_PATH LINTEL_MODULES_FROM_BINDIR
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/lintel)

set(LINTEL_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/InstallLayout.h.in
               ${LINTEL_GENERATED_INCLUDE_DIR}/platform/host/InstallLayout.h @ONLY)
