# System packages, installed by scripts/setup.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pango pangocairo pangoft2 fontconfig fribidi)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-png cairo-svg)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)
find_path(PUGIXML_INCLUDE_DIR pugixml.hpp REQUIRED)
# The archive where there is one: a shared pugixml would bring the shared C++ runtime into the
# executable's start (see shell/CMakeLists.txt).
find_library(PUGIXML_LIBRARY NAMES libpugixml.a pugixml REQUIRED)
add_library(pugixml::pugixml UNKNOWN IMPORTED)
set_target_properties(pugixml::pugixml PROPERTIES
  IMPORTED_LOCATION ${PUGIXML_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${PUGIXML_INCLUDE_DIR})
if(TOVAL_BENCH)
  find_package(benchmark REQUIRED)
endif()
