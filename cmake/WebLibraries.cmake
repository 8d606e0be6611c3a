# The browser build's libraries: static archives that scripts/web built with emscripten into
# CASEROLL_WEB_PREFIX, under the target names the desktop finds through pkg-config. Nothing is
# loaded at run time on the web, so the libraries the desktop opens when first wanted are linked.
set(CASEROLL_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the web libraries")
if(NOT IS_DIRECTORY "${CASEROLL_WEB_PREFIX}/include")
  message(FATAL_ERROR "CASEROLL_WEB_PREFIX (${CASEROLL_WEB_PREFIX}) holds no libraries: run scripts/web build")
endif()

function(caseroll_web_library target)
  add_library(${target} INTERFACE IMPORTED)
  set(archives)
  foreach(name IN LISTS ARGN)
    list(APPEND archives "${CASEROLL_WEB_PREFIX}/lib/lib${name}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${CASEROLL_WEB_PREFIX}/include;${CASEROLL_WEB_PREFIX}/include/SDL2"
      INTERFACE_LINK_LIBRARIES "${archives}")
endfunction()

caseroll_web_library(PkgConfig::SDL2 SDL2_ttf harfbuzz freetype SDL2_image SDL2_mixer SDL2 z)
caseroll_web_library(PkgConfig::PCRE2 pcre2-8)
caseroll_web_library(PkgConfig::TOMLPP)
caseroll_web_library(SQLite::SQLite3 sqlite3)
caseroll_web_library(nlohmann_json::nlohmann_json)
caseroll_web_library(PkgConfig::UNIBREAK unibreak)
target_compile_definitions(PkgConfig::PCRE2 INTERFACE PCRE2_STATIC)

add_compile_options(-include "${CMAKE_CURRENT_LIST_DIR}/../src/platform/core/WebStandardLibrary.h")
# The game's fonts, made beside the build (cmake/WebPage.cmake): there is no fontconfig to
# find them.
set(CASEROLL_WEB_FONTS ${CMAKE_BINARY_DIR}/fonts)
add_compile_definitions(CASEROLL_WEB_FONTS="${CASEROLL_WEB_FONTS}")
# The code catches exceptions; emscripten's default would only let them end the run.
add_compile_options(-fexceptions)
# The runtime of each executable (node's, the page's) is set in cmake/WebPage.cmake.
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
