# Every dependency comes from Debian's packages (see scripts/install-packages).
find_package(PkgConfig REQUIRED)

# Debian ships MuPDF as static archives; link it with the private libraries
# its pkg-config file lists, plus HarfBuzz, which the archive also needs.
pkg_check_modules(MUPDF_STATIC REQUIRED IMPORTED_TARGET mupdf)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# MuPDF's headers alone, for the window module, which takes MuPDF from the
# program that loads it.
add_library(lintel_mupdf_headers INTERFACE)
target_include_directories(lintel_mupdf_headers SYSTEM INTERFACE ${MUPDF_STATIC_INCLUDE_DIRS})
add_library(lintel_mupdf INTERFACE)
target_link_libraries(lintel_mupdf INTERFACE lintel_mupdf_headers)
target_link_directories(lintel_mupdf INTERFACE ${MUPDF_STATIC_STATIC_LIBRARY_DIRS} /usr/lib)
target_link_libraries(lintel_mupdf INTERFACE ${MUPDF_STATIC_STATIC_LIBRARIES}
                      PkgConfig::HARFBUZZ PkgConfig::FREETYPE)

pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

find_package(utf8cpp REQUIRED)

find_package(GTest REQUIRED)

# The host's main window and its tests; the batch path does not link them.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Test)
