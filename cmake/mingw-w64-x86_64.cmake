# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX-thread variant,
# whose C++ library has std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAXI_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAXI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAXI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAXI_MINGW_TRIPLE}-windres)

# Libraries and headers for the target only; programs (moc, rcc) from the build machine.
# A Qt built for the target (scripts/windows-qt) is named in CMAKE_PREFIX_PATH and counts
# as the target's too.
set(CMAKE_FIND_ROOT_PATH /usr/${TAXI_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's runtime (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) is linked
# as the DLLs that Qt's DLLs use too, so a process holds one C++ runtime and nothing crosses
# from one to another; the Windows folder carries them beside the executables.
