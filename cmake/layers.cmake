# One library per layer, each with an include root of its own under the
# build tree. A root holds links only to the layer's own folders (or files);
# a library sees its own root and the roots of the libraries it links, so
# an #include of a layer it does not link is not found and fails to build.
#
# tarnwick_layer(NAME
#   DIRS  folders of src/ the layer holds (with their subfolders)
#   FILES single files of src/ the layer holds, where a folder is shared
#   EXCLUDE files or folders under DIRS that belong to another layer
#   LINKS what the layer may use: other layers and third-party targets)
set(TARNWICK_LAYER_ROOTS ${CMAKE_BINARY_DIR}/layers)

function(tarnwick_link_into root rel)
  set(link ${root}/${rel})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} target)
    if(target STREQUAL "${CMAKE_SOURCE_DIR}/src/${rel}")
      return()
    endif()
    file(REMOVE ${link})
  endif()
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${rel} ${link} SYMBOLIC)
endfunction()

function(tarnwick_layer name)
  cmake_parse_arguments(L "" "" "DIRS;FILES;EXCLUDE;LINKS" ${ARGN})
  set(root ${TARNWICK_LAYER_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  set(sources "")
  set(texts "")
  foreach(dir ${L_DIRS})
    tarnwick_link_into(${root} ${dir})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/src/${dir}/*.c ${CMAKE_SOURCE_DIR}/src/${dir}/*.hpp)
    list(APPEND texts ${found})
  endforeach()
  foreach(f ${L_FILES})
    tarnwick_link_into(${root} ${f})
    list(APPEND texts ${CMAKE_SOURCE_DIR}/src/${f})
  endforeach()
  foreach(x ${L_EXCLUDE})
    list(FILTER texts EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/${x}(/|$)")
  endforeach()
  # Climbing out of a folder would walk past the roots: refused here.
  foreach(f ${texts})
    file(STRINGS ${f} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    if(climbing)
      message(FATAL_ERROR "${f}: includes through \"..\"; name the header from src/ (${climbing})")
    endif()
  endforeach()
  set(sources ${texts})
  list(FILTER sources INCLUDE REGEX "\\.(cpp|c)$")
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
  target_compile_options(${name} PRIVATE ${TARNWICK_WARNINGS})
  target_link_libraries(${name} PUBLIC ${L_LINKS})
endfunction()
