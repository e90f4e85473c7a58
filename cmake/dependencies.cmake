# Every system library the program uses, gathered in one interface target so
# that subsystems never have to touch the build to link what they need.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(glfw3 3.3 REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Freetype REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(TW_PKGS REQUIRED IMPORTED_TARGET
  vips
  libsecret-1
  dbus-1
  glib-2.0
  gio-2.0
  gtk+-3.0
  libnotify
  gstreamer-1.0
  gstreamer-app-1.0
  gstreamer-rtp-1.0
  gstreamer-sdp-1.0
  gstreamer-webrtc-1.0
  opus
  portaudio-2.0
  icu-uc
  icu-i18n
)

add_library(tarnwick_deps INTERFACE)
target_compile_definitions(tarnwick_deps INTERFACE
  BOOST_ASIO_NO_DEPRECATED SPDLOG_FMT_EXTERNAL)
target_link_libraries(tarnwick_deps INTERFACE
  Threads::Threads Boost::headers OpenSSL::SSL OpenSSL::Crypto CURL::libcurl
  nlohmann_json::nlohmann_json spdlog::spdlog fmt::fmt
  glfw X11 OpenGL::GL Freetype::Freetype PkgConfig::TW_PKGS ${CMAKE_DL_LIBS})
