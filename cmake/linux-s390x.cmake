# Cross-compiles the Linux program for IBM Z (s390x), a big-endian processor,
# with clang; lld 14 cannot link for it, so clang takes the ld of
# binutils-s390x-linux-gnu. Its tests run under qemu-user:
#   cmake -S . -B build-s390x --toolchain cmake/linux-s390x.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(linux_triple s390x-linux-gnu)
set(linux_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-clang.cmake)
