# Builds the Linux program for 32-bit x86 (i386: 32-bit long, size_t and
# pointers) with g++ -m32 and the 32-bit libraries of g++-multilib; it runs
# here natively:
#   cmake -S . -B build-i386 --toolchain cmake/linux-i386.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -m32)
endforeach()
