# The zip packages of the Windows and MS-DOS programs, one target each:
#   cmake --build build-windows --target package_zip   (tunepeek-<version>-windows.zip)
#   cmake --build build-dos --target package_zip       (TUNEPEEK.ZIP, as FreeDOS packages are)
# Both hold the program, the manual page as text (rendered with groff,
# Debian's groff-base), the README and the licence, with CR LF line ends;
# the FreeDOS one also an LSM description and the source archive (git
# archive of the commit the tree is at: the build must be of a git tree).
find_program(TUNEPEEK_GROFF groff)
find_program(TUNEPEEK_GIT git)
if(platform STREQUAL windows)
  set(zip_kind windows)
  set(zip_file ${CMAKE_BINARY_DIR}/tunepeek-${PROJECT_VERSION}-windows.zip)
else()
  set(zip_kind freedos)
  set(zip_file ${CMAKE_BINARY_DIR}/TUNEPEEK.ZIP)
endif()
add_custom_target(package_zip
  COMMAND ${CMAKE_COMMAND} -DKIND=${zip_kind} -DPROGRAM=$<IF:$<STREQUAL:${platform},dos>,${CMAKE_BINARY_DIR}/TUNEPEEK.EXE,$<TARGET_FILE:tunepeek>>
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION} "-DDESCRIPTION=${PROJECT_DESCRIPTION}"
          -DGROFF=${TUNEPEEK_GROFF} -DGIT=${TUNEPEEK_GIT} -DSTRIP=${CMAKE_STRIP} -DSTAGE=${CMAKE_BINARY_DIR}/package_zip -DOUT=${zip_file}
          -P ${CMAKE_CURRENT_LIST_DIR}/make_zip.cmake
  DEPENDS tunepeek
  VERBATIM)
