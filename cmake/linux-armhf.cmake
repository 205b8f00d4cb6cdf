# Cross-compiles the Linux program for 32-bit ARM with hardware floating
# point (armhf: ARMv7, VFPv3 and Thumb-2, clang's default for the triple and
# Debian's baseline) with clang and lld; its tests run under qemu-user:
#   cmake -S . -B build-armhf --toolchain cmake/linux-armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(linux_triple arm-linux-gnueabihf)
set(linux_qemu qemu-arm)
set(linux_linker lld)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
