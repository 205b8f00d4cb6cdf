# What the toolchain files of the Linux builds for other processors share
# (linux-aarch64.cmake, linux-armhf.cmake, linux-s390x.cmake): Debian's clang
# with --target, and Debian's cross libraries for that target
# (libc6-dev-ARCH-cross, libgcc-12-dev-ARCH-cross, libstdc++-12-dev-ARCH-cross),
# which clang finds under /usr/TRIPLE and /usr/lib/gcc-cross/TRIPLE without
# a sysroot. The file that includes this one sets linux_triple and
# linux_qemu (the qemu-user program that runs the target's code here),
# linux_linker when clang's choice is not the one, and
# linux_qemu_on_one_processor where qemu's threads must share one.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${linux_triple})
set(CMAKE_CXX_COMPILER_TARGET ${linux_triple})
if(DEFINED linux_linker)
  foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT -fuse-ld=${linux_linker})
  endforeach()
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${linux_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the build's own tests under qemu-user, which finds the
# target's dynamic loader and libraries under -L.
set(CMAKE_CROSSCOMPILING_EMULATOR ${linux_qemu} -L /usr/${linux_triple})
if(linux_qemu_on_one_processor)
  # On the first processor this process may use: its threads then take
  # turns, and each switch between them orders their memory accesses.
  execute_process(COMMAND sh -c "taskset -pc $$" OUTPUT_VARIABLE affinity)
  string(REGEX MATCH "list: ([0-9]+)" affinity "${affinity}")
  list(PREPEND CMAKE_CROSSCOMPILING_EMULATOR taskset -c ${CMAKE_MATCH_1})
endif()
