# The libraries the core links, each as one target: tavrine::sqlite3, tavrine::pcre2. A CMake
# package is taken where one is installed (vcpkg, a cross-build prefix, CMake's own FindSQLite3);
# pkg-config is the fallback (Debian ships no CMake package for PCRE2).
option(TAVRINE_PCRE2_STATIC "PCRE2 is a static library (on Windows its header then needs PCRE2_STATIC)" OFF)

find_package(PkgConfig QUIET)

# tavrine_pkg_config_target(<target> <module>): <target> links the pkg-config module.
function(tavrine_pkg_config_target target module)
  if(NOT PKG_CONFIG_FOUND)
    message(FATAL_ERROR "${module}: no CMake package found, and no pkg-config to look further")
  endif()
  string(MAKE_C_IDENTIFIER "${module}" prefix)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${module})
  target_link_libraries(${target} INTERFACE PkgConfig::${prefix})
endfunction()

add_library(tavrine_sqlite3 INTERFACE)
add_library(tavrine::sqlite3 ALIAS tavrine_sqlite3)
find_package(SQLite3 QUIET)
if(TARGET SQLite::SQLite3)
  target_link_libraries(tavrine_sqlite3 INTERFACE SQLite::SQLite3)
  set(_sqlite_found_as SQLite::SQLite3)
else()
  tavrine_pkg_config_target(tavrine_sqlite3 sqlite3)
  set(_sqlite_found_as PkgConfig::sqlite3)
endif()

# The undo history records changes with SQLite's session extension, which a SQLite built without
# SQLITE_ENABLE_SESSION and SQLITE_ENABLE_PREUPDATE_HOOK lacks: say so now, not at link time.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_QUIET ON)
set(CMAKE_REQUIRED_DEFINITIONS -DSQLITE_ENABLE_SESSION -DSQLITE_ENABLE_PREUPDATE_HOOK)
set(CMAKE_REQUIRED_LIBRARIES ${_sqlite_found_as})
check_cxx_source_compiles([[
#include <sqlite3.h>
int main() {
    sqlite3_session* session = nullptr;
    sqlite3_preupdate_hook(nullptr, nullptr, nullptr);
    return sqlite3session_create(nullptr, "main", &session);
}]] TAVRINE_SQLITE_HAS_SESSION)
cmake_pop_check_state()
if(NOT TAVRINE_SQLITE_HAS_SESSION)
  message(FATAL_ERROR "The SQLite found (${_sqlite_found_as}) has no session extension "
    "(sqlite3session_create with the preupdate hook), which the undo history needs. On Debian "
    "install libsqlite3-dev (its libsqlite3-0 is built with both); elsewhere use a SQLite built "
    "with SQLITE_ENABLE_SESSION and SQLITE_ENABLE_PREUPDATE_HOOK.")
endif()

add_library(tavrine_pcre2 INTERFACE)
add_library(tavrine::pcre2 ALIAS tavrine_pcre2)
set(PCRE2_USE_STATIC_LIBS ${TAVRINE_PCRE2_STATIC})
find_package(PCRE2 CONFIG QUIET COMPONENTS 8BIT)
if(TARGET PCRE2::8BIT)
  target_link_libraries(tavrine_pcre2 INTERFACE PCRE2::8BIT)
else()
  tavrine_pkg_config_target(tavrine_pcre2 libpcre2-8)
endif()
if(TAVRINE_PCRE2_STATIC)
  target_compile_definitions(tavrine_pcre2 INTERFACE PCRE2_STATIC)
endif()

# GoogleTest for the tests: its CMake package (FindGTest looks for it first), else pkg-config.
macro(tavrine_find_gtest)
  find_package(GTest QUIET)
  if(NOT TARGET GTest::gtest)
    foreach(part gtest gmock gtest_main)
      add_library(GTest::${part} INTERFACE IMPORTED)
      tavrine_pkg_config_target(GTest::${part} ${part})
    endforeach()
  endif()
endmacro()
