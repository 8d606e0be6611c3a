# The web build's network: the page's side of platform/net/WebHttp.cpp, linked into every web
# executable (the run under node and the page alike, whichever are defined by the end of this
# folder), the worker that runs the transfers and picture servers under node (found beside
# caseroll.js), and the advert pictures that a page's development host names in the site's own
# folder adverts/.
configure_file(src/platform/net/WebNodeNetwork.js ${CMAKE_BINARY_DIR}/caseroll-network.js COPYONLY)

function(caseroll_web_network)
  set(library ${CMAKE_SOURCE_DIR}/src/platform/net/WebHttp.js)
  foreach(target caseroll caseroll_page)
    if(TARGET ${target})
      target_link_options(${target} PRIVATE "SHELL:--js-library ${library}")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${library})
    endif()
  endforeach()
  if(NOT CASEROLL_SITE)
    set(CASEROLL_SITE ${CMAKE_BINARY_DIR}/../site)
  endif()
  file(GLOB pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/adverts/*.png ${CMAKE_SOURCE_DIR}/assets/adverts/*.jpg)
  add_custom_command(TARGET caseroll POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CASEROLL_SITE}/adverts
      COMMAND ${CMAKE_COMMAND} -E copy ${pictures} ${CASEROLL_SITE}/adverts/)
endfunction()
cmake_language(DEFER CALL caseroll_web_network)
