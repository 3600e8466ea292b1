# The reader of the function reference databases: no Qt, libmdb through pkg-config.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb glib-2.0)
add_library(tavrel_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/reference_database.cpp)
target_include_directories(tavrel_reference PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tavrel_reference PRIVATE PkgConfig::LIBMDB)
set_target_properties(tavrel_reference PROPERTIES AUTOMOC OFF)
