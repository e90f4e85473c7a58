# The emoji picture key table, generated at build time from Unicode's
# emoji-test.txt (Debian's unicode-data) by tools/gen-emoji. Library
# tarnwick_emoji_keys holds just the table, so the grammar's fuzz target can
# link it without the rest of the program.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TARNWICK_EMOJI_TEST /usr/share/unicode/emoji/emoji-test.txt CACHE FILEPATH "Unicode's emoji-test.txt")
if(NOT EXISTS ${TARNWICK_EMOJI_TEST})
  message(FATAL_ERROR "emoji-test.txt not found (${TARNWICK_EMOJI_TEST}): run scripts/setup")
endif()
set(TARNWICK_EMOJI_TABLE ${CMAKE_BINARY_DIR}/generated/rich/emoji_table.cpp)
add_custom_command(OUTPUT ${TARNWICK_EMOJI_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/rich
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/gen-emoji/gen_emoji_keys.py
          ${TARNWICK_EMOJI_TEST} ${TARNWICK_EMOJI_TABLE}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen-emoji/gen_emoji_keys.py ${TARNWICK_EMOJI_TEST}
  COMMENT "Generating the emoji key table"
  VERBATIM)
add_library(tarnwick_emoji_keys STATIC ${TARNWICK_EMOJI_TABLE})
target_include_directories(tarnwick_emoji_keys PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_features(tarnwick_emoji_keys PUBLIC cxx_std_20)
