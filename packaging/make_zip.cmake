# Makes a zip package (packaging/zip.cmake): KIND windows or freedos.
#   cmake -DKIND=... -DPROGRAM=<exe> -DSOURCE_DIR=<tree> -DVERSION=<x.y.z> -DDESCRIPTION=<text>
#         -DGROFF=<groff> -DGIT=<git> [-DSTRIP=<strip>] -DSTAGE=<folder> -DOUT=<zip> -P make_zip.cmake

# Text with CR LF line ends, as Windows and DOS read it.
function(write_dos_text path text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${path}" "${text}")
endfunction()
function(copy_as_dos_text from to)
  file(READ "${from}" text)
  write_dos_text("${to}" "${text}")
endfunction()

if(NOT GROFF)
  message(FATAL_ERROR "groff is needed for the manual as text (Debian: groff-base)")
endif()
# Plain text: no escape sequences, no overstriking.
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${SOURCE_DIR}/tunepeek.1
                OUTPUT_VARIABLE manual COMMAND_ERROR_IS_FATAL ANY)

file(REMOVE_RECURSE "${STAGE}")
if(KIND STREQUAL windows)
  set(top "tunepeek-${VERSION}-windows")
  file(MAKE_DIRECTORY "${STAGE}/${top}")
  file(COPY_FILE "${PROGRAM}" "${STAGE}/${top}/tunepeek.exe")
  # Without its symbols, which no user needs.
  if(STRIP)
    execute_process(COMMAND ${STRIP} "${STAGE}/${top}/tunepeek.exe" COMMAND_ERROR_IS_FATAL ANY)
  endif()
  copy_as_dos_text("${SOURCE_DIR}/README.md" "${STAGE}/${top}/README.txt")
  write_dos_text("${STAGE}/${top}/tunepeek.txt" "${manual}")
  copy_as_dos_text("${SOURCE_DIR}/LICENSE" "${STAGE}/${top}/LICENSE.txt")
  set(members "${top}")
elseif(KIND STREQUAL freedos)
  # The layout of FreeDOS's packages (FDNPKG, FDIMPLES): the description in
  # APPINFO, the program in BIN, its documents in DOC\<package>, its source
  # in SOURCE\<package>\SOURCES.ZIP.
  foreach(folder APPINFO BIN DOC/TUNEPEEK SOURCE/TUNEPEEK)
    file(MAKE_DIRECTORY "${STAGE}/${folder}")
  endforeach()
  file(COPY_FILE "${PROGRAM}" "${STAGE}/BIN/TUNEPEEK.EXE")
  write_dos_text("${STAGE}/DOC/TUNEPEEK/TUNEPEEK.TXT" "${manual}")
  copy_as_dos_text("${SOURCE_DIR}/README.md" "${STAGE}/DOC/TUNEPEEK/README.TXT")
  copy_as_dos_text("${SOURCE_DIR}/LICENSE" "${STAGE}/DOC/TUNEPEEK/LICENSE.TXT")
  if(NOT GIT)
    message(FATAL_ERROR "git is needed for the source archive")
  endif()
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} archive --format=zip --prefix=tunepeek-${VERSION}/
                          -o ${STAGE}/SOURCE/TUNEPEEK/SOURCES.ZIP HEAD
                  COMMAND_ERROR_IS_FATAL ANY)
  # The date of the commit, so that the same tree makes the same description.
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%cs OUTPUT_VARIABLE date
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # A sentence, as the descriptions are.
  string(SUBSTRING "${DESCRIPTION}" 0 1 first)
  string(SUBSTRING "${DESCRIPTION}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(description "${first}${rest}.")
  # The fields of FreeDOS's LSM files, in their order.
  write_dos_text("${STAGE}/APPINFO/TUNEPEEK.LSM" "Begin3
Title:          tunepeek
Version:        ${VERSION}
Entered-date:   ${date}
Description:    ${description}
Summary:        Lists MP3 and other MPEG audio files: version, layer, frequency, bit rate, mode, playing time, ID3v1 tag. Patterns and response files for folders of any size.
Keywords:       mp3, mpeg, audio, id3, tag, list
Author:         the tunepeek developers
Maintained-by:  the tunepeek developers
Primary-site:   SOURCE\\TUNEPEEK\\SOURCES.ZIP (this package)
Alternate-site:
Original-site:
Platforms:      DOS (3.0 or later, 80386 or later, real mode)
Copying-policy: MIT (DOC\\TUNEPEEK\\LICENSE.TXT)
End
")
  set(members APPINFO BIN DOC SOURCE)
else()
  message(FATAL_ERROR "KIND is windows or freedos, not ${KIND}")
endif()
file(REMOVE "${OUT}")
# A fixed time for every member, so that the same tree makes the same zip.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUT}" --format=zip "--mtime=2000-01-01 00:00:00" -- ${members}
                WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${OUT}")
