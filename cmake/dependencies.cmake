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
  libsecret-1
  dbus-1
  glib-2.0
  gio-2.0
  opus
  icu-uc
  icu-i18n
)
# Opened on first use (cmake/lazy.cmake), so the program takes only their
# headers; what links them whole (tests, the local service) links
# PkgConfig::TW_LAZY_PKGS.
pkg_check_modules(TW_LAZY_PKGS REQUIRED IMPORTED_TARGET
  vips
  gtk+-3.0
  libnotify
  gstreamer-1.0
  gstreamer-app-1.0
  gstreamer-rtp-1.0
  gstreamer-sdp-1.0
  gstreamer-webrtc-1.0
  portaudio-2.0
  fribidi
  harfbuzz
  fontconfig
)
add_library(tarnwick_lazy_headers INTERFACE)
# libcurl too: the sign-in screen makes no request, and what it links
# (RTMP with gnutls and nettle, SSH, LDAP, Kerberos) would be mapped there.
target_include_directories(tarnwick_lazy_headers SYSTEM INTERFACE ${TW_LAZY_PKGS_INCLUDE_DIRS} ${CURL_INCLUDE_DIRS})
target_compile_options(tarnwick_lazy_headers INTERFACE ${TW_LAZY_PKGS_CFLAGS_OTHER})

add_library(tarnwick_deps INTERFACE)
target_compile_definitions(tarnwick_deps INTERFACE
  BOOST_ASIO_NO_DEPRECATED SPDLOG_FMT_EXTERNAL)
target_link_libraries(tarnwick_deps INTERFACE
  Threads::Threads Boost::headers OpenSSL::SSL OpenSSL::Crypto
  nlohmann_json::nlohmann_json spdlog::spdlog fmt::fmt
  glfw X11 OpenGL::GL Freetype::Freetype PkgConfig::TW_PKGS tarnwick_lazy_headers ${CMAKE_DL_LIBS})
