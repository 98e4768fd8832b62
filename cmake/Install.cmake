# What `cmake --install` puts where (after cmake/InstallLayout.cmake and once
# the targets exist): the program, its window module, its plug-in and help topics, the man page, the shell
# completion, the guide and the example settings.
install(TARGETS lintel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS lintel_window_module LIBRARY DESTINATION ${LINTEL_INSTALL_MODULEDIR})
install(TARGETS Lintel LintelDialogs LIBRARY DESTINATION ${LINTEL_INSTALL_PLUGINSDIR})
# The help topics beside the module, where the module looks for them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/plugin/resources/help/ DESTINATION ${LINTEL_INSTALL_PLUGINSDIR}/Lintel.help)
# The user guide made from them, opened by the plug-in's "Getting Started Manual".
install(FILES ${LINTEL_PLUGINS_DIR}/LintelGuide.pdf DESTINATION ${LINTEL_INSTALL_PLUGINSDIR})

install(FILES ${PROJECT_SOURCE_DIR}/docs/lintel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintel.bash-completion
        DESTINATION ${LINTEL_INSTALL_COMPLETIONSDIR} RENAME lintel)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/ARCHITECTURE.md
        DESTINATION ${LINTEL_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${LINTEL_INSTALL_DATADIR}/examples)
