# Cross-build for 32-bit x86 Linux (Debian: g++-i686-linux-gnu), whose programs run natively on an
# x86_64 host. Its double arithmetic is the x87's: FLT_EVAL_METHOD is 2.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(polynom_target_root /usr/i686-linux-gnu)
set(polynom_target_loader ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/cross_linux.cmake)
