# The HTML view "网页框": the browser engine (Qt WebEngine), or litehtml drawn with a QPainter where
# the engine cannot be built (Windows). TAVRINE_PAGE_VIEW picks one; both have the same face to
# the window (src/ui/ShellPageView.h).
if(WIN32)
  set(_tavrine_default_page_view litehtml)
else()
  set(_tavrine_default_page_view webengine)
endif()
set(TAVRINE_PAGE_VIEW ${_tavrine_default_page_view} CACHE STRING
    "The page view: webengine (the browser engine) or litehtml")
set_property(CACHE TAVRINE_PAGE_VIEW PROPERTY STRINGS webengine litehtml)
if(NOT TAVRINE_PAGE_VIEW MATCHES "^(webengine|litehtml)$")
  message(FATAL_ERROR "TAVRINE_PAGE_VIEW is webengine or litehtml, not '${TAVRINE_PAGE_VIEW}'")
endif()
if(WIN32 AND TAVRINE_PAGE_VIEW STREQUAL "webengine")
  message(FATAL_ERROR "The browser engine cannot be built for Windows: TAVRINE_PAGE_VIEW=litehtml")
endif()

# tavrine::litehtml: litehtml's CMake package (its own install: targets litehtml and gumbo;
# Debian's liblitehtml-dev: target litehtml, which links -lgumbo), with the directory above its
# headers in case the target names none (Debian's shared target does not).
if(TAVRINE_PAGE_VIEW STREQUAL "litehtml")
  find_package(litehtml CONFIG REQUIRED)
  find_path(TAVRINE_LITEHTML_INCLUDE_DIR litehtml/html.h REQUIRED)
  add_library(tavrine_litehtml INTERFACE)
  add_library(tavrine::litehtml ALIAS tavrine_litehtml)
  target_link_libraries(tavrine_litehtml INTERFACE litehtml)
  # As a system directory, so the library's own headers raise no warnings of ours; never the
  # compiler's own (-isystem /usr/include would hide the C++ library's wrappers of C headers).
  if(NOT TAVRINE_LITEHTML_INCLUDE_DIR IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    target_include_directories(tavrine_litehtml SYSTEM INTERFACE ${TAVRINE_LITEHTML_INCLUDE_DIR})
  endif()
  if(WIN32)
    # Without it litehtml's headers take wchar_t text on Windows; the library is built with it.
    target_compile_definitions(tavrine_litehtml INTERFACE LITEHTML_UTF8)
  endif()
endif()
