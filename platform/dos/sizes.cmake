# The MS-DOS program's memory as docs/msdos.md gives it, from the linked
# program (the linker script's symbols, dos.ld) and the sizes of the blocks
# it asks for in its heap. Prints them and writes them to OUT, one line for
# each figure as the document writes it; .ci/run finds every line there, so
# that a document left behind by the code fails.
#   cmake -DNM=<nm> -DELF=<program.elf> -DEXE=<program.exe> -DSOURCE_DIR=<tree> -DOUT=<file> -P sizes.cmake

# 49552 -> 49,552
function(with_commas number out)
  set(text "")
  while(number GREATER_EQUAL 1000)
    math(EXPR rest "${number} % 1000")
    math(EXPR number "${number} / 1000")
    string(LENGTH "${rest}" digits)
    if(digits EQUAL 1)
      set(rest "00${rest}")
    elseif(digits EQUAL 2)
      set(rest "0${rest}")
    endif()
    set(text ",${rest}${text}")
  endwhile()
  set(${out} "${number}${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
foreach(name __code_paragraphs __file_size __bss_end __stack_top __minimum_paragraphs __maximum_paragraphs
        dos_heap_minimum)
  if(NOT symbols MATCHES "([0-9a-fA-F]+) [A-Za-z] ${name}\n")
    message(FATAL_ERROR "${ELF} has no symbol ${name}")
  endif()
  math(EXPR ${name} "0x${CMAKE_MATCH_1}")
endforeach()

# A figure the program's source sets: the first group of `regex` in `file`,
# evaluated; "unknown" (which no document holds) when the source changed.
function(from_source file regex out)
  file(READ "${SOURCE_DIR}/${file}" text)
  if(text MATCHES "${regex}")
    math(EXPR value "${CMAKE_MATCH_1}")
    set(${out} ${value} PARENT_SCOPE)
  else()
    message(WARNING "sizes: ${file} no longer says it as `${regex}`")
    set(${out} unknown PARENT_SCOPE)
  endif()
endfunction()
from_source(platform/dos/runtime/start.cpp "data_segment_end = (0x[0-9A-Fa-f]+);" heap_end)
from_source(cli/list_file.hpp "frame_buffer_size = ([0-9]+);" frame_buffer)
from_source(platform/dos/streams.cpp "output_reserve = ([^;]+);" output_buffer)
from_source(platform/dos/text_file.cpp "text_file::read_size\\(\\) { return ([0-9]+); }" piece)

file(SIZE "${EXE}" file_bytes)
math(EXPR code "${__code_paragraphs} * 16")
# dos.ld: the zeroed data ends at a 16-byte boundary, then the stack.
math(EXPR static_data "(${__bss_end} + 15) / 16 * 16")
math(EXPR stack "${__stack_top} - ${static_data}")
# The heap runs from the stack's top to the end that start.cpp keeps to.
set(heap unknown)
if(heap_end MATCHES "^[0-9]+$")
  math(EXPR heap "${heap_end} - ${__stack_top}")
endif()
# What DOS gives: the program segment prefix, the code and data from the
# file (less its header), and the most the header asks for beyond them.
math(EXPR memory "256 + ${file_bytes} - 32 + ${__maximum_paragraphs} * 16")
math(EXPR memory_kib "(${memory} + 512) / 1024")
# The least that DOS must give for the program to load: the same, with the
# paragraphs that the header asks for at least (up to the least heap).
math(EXPR least_memory "256 + ${file_bytes} - 32 + ${__minimum_paragraphs} * 16")
math(EXPR least_memory_kib "(${least_memory} + 512) / 1024")
set(words_kib unknown)
if("${heap} ${frame_buffer} ${output_buffer} ${piece}" MATCHES "^[0-9]+ [0-9]+ [0-9]+ [0-9]+$")
  math(EXPR words_kib "(${heap} - ${frame_buffer} - ${output_buffer} - ${piece} + 512) / 1024")
endif()

set(lines "")
foreach(row "the program file, `TUNEPEEK.EXE`:file_bytes" "code (its own segment):code"
        "constants and static data:static_data" "stack:stack" "heap: the rest of the data segment:heap"
        "in it: the frame buffer:frame_buffer"
        "in it: standard output's buffer (a 16 KiB block and an entry):output_buffer"
        "in it: the piece of each response file being read:piece"
        "conventional memory in all (PSP, code, data segment):memory"
        "the least heap, which the header asks DOS for:dos_heap_minimum"
        "the least conventional memory, with which DOS loads it:least_memory")
  string(REGEX MATCH "^(.*):([a-z_]+)$" row "${row}")
  set(label "${CMAKE_MATCH_1}")
  set(value ${${CMAKE_MATCH_2}})
  if(value MATCHES "^[0-9]+$")
    with_commas(${value} value)
  endif()
  string(APPEND lines "| ${label} | ${value} |\n")
endforeach()
string(APPEND lines "about ${memory_kib} KiB of conventional memory\n")
string(APPEND lines "What is left of the heap, about ${words_kib} KiB\n")
string(APPEND lines "less than about ${least_memory_kib} KiB\n")
file(WRITE "${OUT}" "${lines}")
message(STATUS "Memory of ${EXE} (docs/msdos.md):\n${lines}")
