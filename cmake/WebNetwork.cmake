# The web build's network: the page's side of platform/net/WebHttp.cpp, the worker that runs
# the transfers and picture servers under node (found beside caseroll.js), and the advert
# pictures that a page's development host names in the site's own folder.
set(CASEROLL_WEB_SITE ${CMAKE_BINARY_DIR}/../site CACHE PATH "The folder of static files the page is served from")
set(web_http_library ${CMAKE_SOURCE_DIR}/src/platform/net/WebHttp.js)
target_link_options(caseroll PRIVATE "SHELL:--js-library ${web_http_library}")
set_property(TARGET caseroll APPEND PROPERTY LINK_DEPENDS ${web_http_library})
configure_file(src/platform/net/WebNodeNetwork.js ${CMAKE_BINARY_DIR}/caseroll-network.js COPYONLY)
file(GLOB advert_pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/adverts/*.png ${CMAKE_SOURCE_DIR}/assets/adverts/*.jpg)
add_custom_command(TARGET caseroll POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CASEROLL_WEB_SITE}/adverts
    COMMAND ${CMAKE_COMMAND} -E copy ${advert_pictures} ${CASEROLL_WEB_SITE}/adverts/)
