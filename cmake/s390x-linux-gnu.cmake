# Cross-build for 64-bit IBM Z Linux (Debian: g++-s390x-linux-gnu), big-endian, whose programs run
# under qemu's user-mode emulation (Debian: qemu-user-static): named as the build's emulator, and
# registered with binfmt_misc for the programs that the tests start themselves.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

set(polynom_target_root /usr/s390x-linux-gnu)
set(polynom_target_loader ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/cross_linux.cmake)
