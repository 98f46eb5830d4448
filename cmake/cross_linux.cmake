# What the Linux cross toolchain files share, after each has set its compilers, the cross
# compiler's root (polynom_target_root, Debian's /usr/TRIPLET) and the name of its loader.

set(CMAKE_FIND_ROOT_PATH ${polynom_target_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks at the target's packages alone: no library of the host's is linked.
set(ENV{PKG_CONFIG_LIBDIR} ${polynom_target_root}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The programs, and the libraries that the tests preload, load the cross compiler's own loader
# and libraries from its root: no other runtime for the target is needed (nor mixed in), natively
# or under qemu, which finds them there as the host's files. An RPATH, not a RUNPATH, so that the
# libraries' own dependencies (libstdc++'s libm) are found there too.
set(polynom_target_rpath "-Wl,--disable-new-dtags -Wl,-rpath,${polynom_target_root}/lib")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
       " ${polynom_target_rpath} -Wl,--dynamic-linker=${polynom_target_root}/lib/${polynom_target_loader}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " ${polynom_target_rpath}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS_INIT " ${polynom_target_rpath}")
