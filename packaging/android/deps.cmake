# Included right after project() in the phone build (-DCMAKE_PROJECT_INCLUDE=<this file>
# -DROADLOOM_ANDROID_DEPS=<folder>): pkg-config and find_package see only the libraries
# built for this ABI in <folder>/<abi>, so a library missing for the phone fails the
# configure step instead of picking up the desktop's copy.
if(NOT ROADLOOM_ANDROID_DEPS)
  message(FATAL_ERROR "Set ROADLOOM_ANDROID_DEPS to the folder holding <abi>/lib/pkgconfig (see docs/android.md)")
endif()
if(NOT ANDROID_ABI)
  message(FATAL_ERROR "ANDROID_ABI is not set: configure with the NDK's toolchain file")
endif()
set(ROADLOOM_ABI_PREFIX "${ROADLOOM_ANDROID_DEPS}/${ANDROID_ABI}")
set(ENV{PKG_CONFIG_LIBDIR} "${ROADLOOM_ABI_PREFIX}/lib/pkgconfig:${ROADLOOM_ABI_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# The libraries are static there, so their own dependencies must be linked too.
set(PKG_CONFIG_ARGN --static)
list(APPEND CMAKE_FIND_ROOT_PATH "${ROADLOOM_ABI_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${ROADLOOM_ABI_PREFIX}")
