# The two web executables of the same objects. caseroll runs under node: files are the host's
# own (--data-dir, --script), and the exit status is the game's. caseroll_page is the page in
# build-web/site: its content packed into caseroll.data, its saves in the browser's storage.
target_link_options(caseroll PRIVATE -sEXIT_RUNTIME=1 -sNODERAWFS=1
                    "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/WebNodeEnvironment.js")

# build-web/site beside the preset's build-web/game.
set(CASEROLL_SITE ${CMAKE_BINARY_DIR}/../site)
# The game's fonts cut to the characters its texts use (Debian's python3 with its
# python3-fonttools): whole, they would make the page's first load 6 MB larger.
file(GLOB_RECURSE page_texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.json ${CMAKE_SOURCE_DIR}/assets/*.txt
     ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
file(MAKE_DIRECTORY ${CASEROLL_WEB_FONTS})
set(page_fonts)
foreach(font wqy/wqy-microhei.ttc dejavu/DejaVuSans.ttf dejavu/DejaVuSans-Bold.ttf)
  get_filename_component(name ${font} NAME_WE)
  set(cut ${CASEROLL_WEB_FONTS}/${name}.ttf)
  add_custom_command(OUTPUT ${cut}
      COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/subset-font.py /usr/share/fonts/truetype/${font}
              ${CMAKE_SOURCE_DIR}/assets ${cut} ${CMAKE_SOURCE_DIR}/src
      DEPENDS ${CMAKE_SOURCE_DIR}/tools/subset-font.py ${page_texts}
      COMMENT "Cutting ${name} to the game's characters")
  list(APPEND page_fonts ${cut})
endforeach()
add_custom_target(caseroll_page_font DEPENDS ${page_fonts})

add_executable(caseroll_page src/app/main.cpp)
caseroll_link(caseroll_page)
add_dependencies(caseroll_page caseroll_page_font)
add_dependencies(caseroll caseroll_page_font)
set(page_js ${CMAKE_SOURCE_DIR}/web/page.js)
set_target_properties(caseroll_page PROPERTIES OUTPUT_NAME caseroll RUNTIME_OUTPUT_DIRECTORY ${CASEROLL_SITE}
                      LINK_DEPENDS "${page_js};${CMAKE_SOURCE_DIR}/web/index.html;${page_fonts}")
# The page's own index.html: emcc's HTML step is not used (its minifier fails here).
# -Oz: the smaller code, for the first load.
target_link_options(caseroll_page PRIVATE -Oz -lidbfs.js -sEXPORTED_RUNTIME_METHODS=ccall,FS
    # SDL's sound starts with the first tap or key through these (a file: CMake would quote
    # the $ of their names twice).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-functions.txt
    "SHELL:--pre-js ${page_js}"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${CASEROLL_WEB_FONTS}@${CASEROLL_WEB_FONTS}")
add_custom_command(TARGET caseroll_page POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${CASEROLL_SITE}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/sprites/ui/logo.svg ${CASEROLL_SITE}/icon.svg)
