# Dear ImGui from Debian's source package (fetched by scripts/setup), built
# with 32-bit characters and FreeType. Never the prebuilt libimgui-dev.
set(IMGUI_DIR ${TARNWICK_DEPS_DIR}/imgui)
if(NOT EXISTS ${IMGUI_DIR}/imgui.h)
  message(FATAL_ERROR "Dear ImGui source not found in ${IMGUI_DIR}: run scripts/setup")
endif()

add_library(tarnwick_imgui STATIC
  ${IMGUI_DIR}/imgui.cpp
  ${IMGUI_DIR}/imgui_draw.cpp
  ${IMGUI_DIR}/imgui_tables.cpp
  ${IMGUI_DIR}/imgui_widgets.cpp
  ${IMGUI_DIR}/imgui_demo.cpp
  ${IMGUI_DIR}/backends/imgui_impl_glfw.cpp
  ${IMGUI_DIR}/backends/imgui_impl_opengl3.cpp
  ${IMGUI_DIR}/misc/freetype/imgui_freetype.cpp
  ${IMGUI_DIR}/misc/cpp/imgui_stdlib.cpp)
# SYSTEM: third-party warnings are not ours to fix.
target_include_directories(tarnwick_imgui SYSTEM PUBLIC
  ${IMGUI_DIR} ${IMGUI_DIR}/backends ${IMGUI_DIR}/misc/cpp ${IMGUI_DIR}/misc/freetype
  ${CMAKE_SOURCE_DIR}/cmake)
target_compile_definitions(tarnwick_imgui PUBLIC IMGUI_USER_CONFIG="imconfig_tarnwick.h")
target_link_libraries(tarnwick_imgui PUBLIC glfw OpenGL::GL Freetype::Freetype ${CMAKE_DL_LIBS})
