# One static library per folder of src/. A library sees the headers of its own
# folder and of the libraries it links, nothing else: each folder is reached
# through a directory of its own under the build tree, never through src/, so
# an include of a higher layer is "file not found".
#
#   vorlix_layer(NAME [QT component...] [LINKS lib...] SOURCES file...)
function(vorlix_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS;QT" ${ARGN})
  set(target vorlix_${name})
  add_library(${target} STATIC ${L_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  target_link_libraries(${target} PUBLIC ${L_LINKS})
  foreach(c ${L_QT})
    target_link_libraries(${target} PUBLIC Qt6::${c})
  endforeach()
  if(L_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  vorlix_check_includes(${name})
endfunction()

# A relative include would walk around the layers: none may climb out of its
# folder.
function(vorlix_check_includes name)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${name}/*.h ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} bad REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
    if(bad)
      message(FATAL_ERROR "${f}: an include climbs out of its folder: ${bad}")
    endif()
  endforeach()
endfunction()
