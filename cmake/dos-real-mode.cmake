# Cross-compiles the MS-DOS program TUNEPEEK.EXE: 16-bit real-mode code for
# a 386 or later, no DPMI host needed, with Debian's clang (-m16) and lld:
#   cmake -S . -B build-dos --toolchain cmake/dos-real-mode.cmake
# The 32-bit C++ headers come from g++-multilib; no library is linked: the
# program's own runtime (platform/dos/runtime/) stands in for the C library,
# libgcc and the C++ runtime, which are protected-mode code.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(TUNEPEEK_DOS ON)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_LINKER ld.lld)
set(CMAKE_OBJCOPY objcopy)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Code and data each in a segment of their own, every pointer an offset in
# the data segment: the compiler's 32-bit code with operand and address size
# prefixes. No exceptions, no RTTI, no unwind tables; static objects are
# initialised without locks (one thread); each function and object in a
# section of its own, so that the link keeps only what is used. The
# project's CMakeLists.txt adds them as compile options, so that flags given
# on the command line (-DCMAKE_CXX_FLAGS=-Werror) add to them.
#
# Optimised for size whatever the build type: the code must fit in its 64
# KiB segment, which it does only so (-O2 makes it too large, -O0 leaves the
# inline DOS calls without registers). The -Os here comes after the build
# type's flags on the compiler's command line, and the last -O counts, so
# Release, Debug, RelWithDebInfo and MinSizeRel all build a program that
# fits; they differ only in -DNDEBUG and -g (whose sections the link drops).
# Compiled as a whole at the link (-flto: lld optimises the bitcode of every
# object together), the code takes about a quarter less room: what one
# file calls of another is inlined or dropped where it is used once.
set(TUNEPEEK_DOS_CXX_OPTIONS -m16 -march=i386 -fno-pic -fno-asynchronous-unwind-tables -ffunction-sections
    -fdata-sections -fno-exceptions -fno-rtti -fno-threadsafe-statics -Os -flto)
set(CMAKE_ASM_FLAGS_INIT -m16)
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG")
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "")

# The linker itself, with the linker script of the MZ executable (see dos_program()).
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> -m elf_i386 --gc-sections --no-check-sections <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
