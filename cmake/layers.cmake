# One static library per folder of src/. A library sees the headers of its own
# folder and of the libraries it links, nothing else: each folder is reached
# through a directory of its own under the build tree, never through src/, so
# an include of a higher layer is "file not found". The includes of every file
# are also checked on every build, so that an include that climbs out of its
# folder, or one of a layer the folder may not see, fails the build the
# moment it is written.
#
#   vorlix_layer(FOLDER [NAME library] [SEES folder...] [QT component...]
#                [LINKS lib...] SOURCES file...)
#
# The library is vorlix_FOLDER unless NAME gives another (a second library in
# the same folder). It sees what its LINKS see; SEES, when given, narrows that
# to the folders listed (and its own).
set(VORLIX_LAYERS base rts sound app order preview flow ui)

function(vorlix_layer folder)
  cmake_parse_arguments(L "" "NAME" "SOURCES;LINKS;QT;SEES" ${ARGN})
  if(L_NAME)
    set(target vorlix_${L_NAME})
  else()
    set(target vorlix_${folder})
  endif()
  add_library(${target} STATIC ${L_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  target_link_libraries(${target} PUBLIC ${L_LINKS})
  foreach(c ${L_QT})
    target_link_libraries(${target} PUBLIC Qt6::${c})
  endforeach()
  if(L_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()

  set(sees ${folder})
  foreach(lib ${L_LINKS})
    if(TARGET ${lib})
      get_target_property(below ${lib} VORLIX_SEES)
      if(below)
        list(APPEND sees ${below})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sees)
  set_target_properties(${target} PROPERTIES VORLIX_SEES "${sees}")
  if(L_SEES)
    set(sees ${folder} ${L_SEES})
  endif()
  get_property(checked GLOBAL PROPERTY VORLIX_CHECKED_FOLDERS)
  if(NOT folder IN_LIST checked)
    set_property(GLOBAL APPEND PROPERTY VORLIX_CHECKED_FOLDERS ${folder})
    vorlix_check_includes(${target} ${folder} "${sees}")
  endif()
endfunction()

# The check runs again whenever a file of the folder changes; a file added is
# picked up through the glob. Lists travel comma-separated.
function(vorlix_check_includes target folder sees)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${folder}/*.h ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  string(REPLACE ";" "," sees_arg "${sees}")
  string(REPLACE ";" "," layers_arg "${VORLIX_LAYERS}")
  set(stamp ${CMAKE_BINARY_DIR}/layers/${folder}.includes-checked)
  set(script ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${PROJECT_SOURCE_DIR}/src/${folder} -DSEES=${sees_arg}
            -DLAYERS=${layers_arg} -DSTAMP=${stamp} -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Checking the includes of src/${folder}"
    VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
  # Run at configure time as well, so that a tree that breaks the rule does
  # not even configure.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${PROJECT_SOURCE_DIR}/src/${folder} -DSEES=${sees_arg}
            -DLAYERS=${layers_arg} -P ${script}
    RESULT_VARIABLE failed ERROR_VARIABLE why)
  if(failed)
    message(FATAL_ERROR "${why}")
  endif()
endfunction()
