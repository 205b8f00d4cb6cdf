# Installation under the GNU directory names, and the Debian package that
# CPack builds from the same installation.
include(GNUInstallDirs)
install(TARGETS tunepeek RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES tunepeek.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB; the version is the project's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR "the tunepeek developers")
set(CPACK_PACKAGE_CONTACT "the tunepeek developers <tunepeek@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
tunepeek decodes the first MPEG audio frame header of each file it is given
and prints the stream's version, layer, sampling frequency, bit rate and
channel mode, a playing time estimated from the file's size, and the file's
ID3 version 1 or 1.1 tag. With several files a last line gives their number,
total size and total playing time. It reads only the first 16 KiB and the
last 128 bytes of a file, so that large music collections are listed fast.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The files Debian wants beside the program: copyright, changelog and a
# compressed manual page. Added to the staged tree, so that a plain
# `cmake --install` installs only the program and its manual page.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake)
set(CPACK_TUNEPEEK_LICENSE_FILE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_TUNEPEEK_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_TUNEPEEK_LINTIAN_OVERRIDES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides)
include(CPack)
