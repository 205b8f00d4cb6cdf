# Cross-compiles the Linux program for 64-bit ARM (arm64) with clang and lld;
# its tests run under qemu-user:
#   cmake -S . -B build-aarch64 --toolchain cmake/linux-aarch64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(linux_triple aarch64-linux-gnu)
set(linux_qemu qemu-aarch64)
set(linux_linker lld)
# qemu-aarch64 7.2 on x86-64 lets a load pass a store before it even where
# the processor may not (STLR then LDAR, as C++ orders sequentially
# consistent atomics): two threads that each store a flag and then read the
# other's can both miss, and the read-ahead's threads would sleep for good.
set(linux_qemu_on_one_processor ON)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
