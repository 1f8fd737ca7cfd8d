# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model,
# which std::thread and <filesystem> need). Test programs run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# With a Qt cross-built for Windows (tools/build-qt-mingw.sh) its prefix joins
# the search root, and the programs share the runtime DLLs that Qt itself uses:
# one libstdc++ in the process. Without Qt the programs are self-contained.
if(VORLIX_QT_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${VORLIX_QT_PREFIX})
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
# SDL2's audio, cross-built the same way (tools/build-sdl2-mingw.sh).
if(VORLIX_SDL2_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${VORLIX_SDL2_PREFIX})
endif()
# libsndfile and its codec libraries (tools/build-sndfile-mingw.sh).
if(VORLIX_SNDFILE_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${VORLIX_SNDFILE_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORLIX_QT_PREFIX VORLIX_SDL2_PREFIX
     VORLIX_SNDFILE_PREFIX)

# Lets ctest start the programs, in a wine prefix of the build's own.
find_program(VORLIX_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VORLIX_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all ${VORLIX_WINE64})
endif()

# Debian's googletest package ships the sources: build them with this compiler.
if(NOT DEFINED VORLIX_GTEST_SOURCE AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(VORLIX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources built with the project")
endif()
