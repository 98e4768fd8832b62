# The Debian package: `cpack -G DEB` in a build folder makes
# lintel_<version>_<architecture>.deb of what cmake/Install.cmake installs,
# its library dependencies found by dpkg-shlibdeps (from dpkg-dev).
set(LINTEL_PACKAGE_MAINTAINER "Lintel maintainers <maintainers@lintel.example.org>"
    CACHE STRING "The maintainer the Debian package names")

set(CPACK_PACKAGE_NAME lintel)
set(CPACK_PACKAGE_VENDOR "Lintel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search large groups of PDF files with rules")
# One line each, as the Debian control file wants its long description.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Lintel searches PDF files with rules: literal text or regular expressions,"
       "with letter case, whole-word, page-range, page-area and font filters, and"
       "acts on what it finds: HTML and CSV reports, copies, scripts. It prints"
       "matching lines as pdfgrep does, too. This package holds the program lintel,"
       "its search plug-in with its dialogs and help, the manual page and bash"
       "completion.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LINTEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The main window needs a Qt platform plug-in, and the dialogs' icons Qt's SVG
# image plug-in; the batch commands need neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, libqt6svg6")

include(CPack)
