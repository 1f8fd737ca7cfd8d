# The Windows window with shared Qt: the Qt DLLs, the plugins it loads and
# the compiler's runtime DLLs go next to the programs, in the build folder (so
# the programs and tests run there under wine) and in the zip, which
# `cpack -G ZIP` in the build folder makes: vorlix-<version>-windows-x64.zip,
# one folder that runs from wherever it is unpacked.

set(_qt_dlls Qt6::Core Qt6::Gui Qt6::Widgets)
# platforms/ and styles/ beside the program: Qt looks for plugins there.
set(_qt_plugins
    "platforms|Qt6::QWindowsIntegrationPlugin"
    "platforms|Qt6::QOffscreenIntegrationPlugin"
    "styles|Qt6::QWindowsVistaStylePlugin"
    "imageformats|Qt6::QICOPlugin")

set(_runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_path}" OR NOT EXISTS "${_path}")
    message(FATAL_ERROR "the compiler's runtime ${dll} was not found")
  endif()
  get_filename_component(_path "${_path}" REALPATH)
  list(APPEND _runtime_dlls "${_path}")
endforeach()

set(_copies)
foreach(t ${_qt_dlls} Qt6::Test SDL2::SDL2)
  list(APPEND _copies COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${t}> ${CMAKE_BINARY_DIR})
endforeach()
foreach(p ${_qt_plugins})
  string(REPLACE "|" ";" p "${p}")
  list(GET p 0 dir)
  list(GET p 1 t)
  list(APPEND _copies
       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${dir}
       COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${t}> ${CMAKE_BINARY_DIR}/${dir})
  install(FILES $<TARGET_FILE:${t}> DESTINATION ${dir})
endforeach()
# Qt's own texts (dialogs, buttons) in the user's language: Qt looks for them
# in translations/ beside the program. The catalogues are the same files on
# every platform; the host's Qt of the same version has them.
file(GLOB _qt_translations "${QT_HOST_PATH}/share/qt6/translations/qtbase_*.qm")
if(_qt_translations)
  list(APPEND _copies
       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/translations
       COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_qt_translations} ${CMAKE_BINARY_DIR}/translations)
  install(FILES ${_qt_translations} DESTINATION translations)
else()
  message(WARNING "no qtbase_*.qm under ${QT_HOST_PATH}/share/qt6/translations: "
                  "the Windows programs keep Qt's English texts (install qt6-translations-l10n)")
endif()

add_custom_target(vorlix_windows_runtime ALL
  ${_copies}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_runtime_dlls} ${CMAKE_BINARY_DIR}
  COMMENT "Qt and runtime DLLs next to the programs" VERBATIM)

foreach(t ${_qt_dlls} SDL2::SDL2)
  install(FILES $<TARGET_FILE:${t}> DESTINATION .)
endforeach()
install(FILES ${_runtime_dlls} DESTINATION .)
# The Windows read-me and the licence, as Notepad shows them: CRLF line ends.
foreach(doc "packaging/windows/README.txt|README.txt" "LICENSE|LICENSE.txt")
  string(REPLACE "|" ";" doc "${doc}")
  list(GET doc 0 from)
  list(GET doc 1 to)
  configure_file(${PROJECT_SOURCE_DIR}/${from} ${CMAKE_BINARY_DIR}/windows-docs/${to} @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/windows-docs/${to} DESTINATION .)
endforeach()
# Qt's licence texts, which tools/build-qt-mingw.sh puts into its prefix.
if(EXISTS "${VORLIX_QT_PREFIX}/licenses")
  install(DIRECTORY ${VORLIX_QT_PREFIX}/licenses/ DESTINATION licenses/Qt)
endif()
# SDL2's, which tools/build-sdl2-mingw.sh puts into its own.
# libsndfile and the codec libraries it loads, with their licences
# (tools/build-sndfile-mingw.sh).
if(VORLIX_SNDFILE_PREFIX)
  file(GLOB _sndfile_dlls "${VORLIX_SNDFILE_PREFIX}/bin/*.dll")
  if(NOT _sndfile_dlls)
    message(FATAL_ERROR "no DLL under ${VORLIX_SNDFILE_PREFIX}/bin")
  endif()
  add_custom_target(vorlix_windows_sndfile ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_sndfile_dlls} ${CMAKE_BINARY_DIR}
    COMMENT "libsndfile DLLs next to the programs" VERBATIM)
  install(FILES ${_sndfile_dlls} DESTINATION .)
  install(DIRECTORY ${VORLIX_SNDFILE_PREFIX}/licenses/ DESTINATION licenses/sndfile)
endif()
if(EXISTS "${VORLIX_SDL2_PREFIX}/licenses")
  install(DIRECTORY ${VORLIX_SDL2_PREFIX}/licenses/ DESTINATION licenses/SDL2)
endif()

# Qt's and the compiler's DLLs come with their symbols; the zip needs none.
if(CMAKE_STRIP)
  install(CODE "
    file(GLOB_RECURSE _binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.exe\")
    foreach(b \${_binaries})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \"\${b}\" RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR \"cannot strip \${b}\")
      endif()
    endforeach()")
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vorlix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME vorlix-${PROJECT_VERSION}-windows-x64)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installer, beside the zip: `cmake --build . --target vorlix_installer`
# makes vorlix-<version>-setup.exe from what the zip holds (the install tree),
# with Debian's nsis.
find_program(VORLIX_MAKENSIS makensis)
if(VORLIX_MAKENSIS)
  set(_stage ${CMAKE_BINARY_DIR}/installer/stage)
  set(_files ${CMAKE_BINARY_DIR}/installer/files.nsh)
  set(_setup ${CMAKE_BINARY_DIR}/vorlix-${PROJECT_VERSION}-setup.exe)
  add_custom_target(vorlix_installer
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${_stage}
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${_stage} -DOUT=${_files}
            -P ${PROJECT_SOURCE_DIR}/cmake/nsis-files.cmake
    COMMAND ${VORLIX_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${_stage}
            -DFILES=${_files} -DICON=${PROJECT_SOURCE_DIR}/assets/vorlix.ico -DOUTFILE=${_setup}
            ${PROJECT_SOURCE_DIR}/packaging/windows/vorlix.nsi
    COMMENT "vorlix-${PROJECT_VERSION}-setup.exe" VERBATIM)
  add_dependencies(vorlix_installer vorlix vorlix-rts vorlix-voc2wav vorlix_windows_runtime)
endif()
