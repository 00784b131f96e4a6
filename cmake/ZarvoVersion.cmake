# The product's version, given once by the top-level project(VERSION): the module's factory and
# version resource, the plug-in object and the tools read it from the generated ZarvoVersion.h
# (target zarvo::version); the packages take it from the cache (CMAKE_PROJECT_VERSION).
set(_version_dir "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/ZarvoVersion.h.in" "${_version_dir}/ZarvoVersion.h" @ONLY)
add_library(zarvo_version INTERFACE)
add_library(zarvo::version ALIAS zarvo_version)
target_include_directories(zarvo_version INTERFACE "${_version_dir}")
