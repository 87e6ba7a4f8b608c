# Debian's packages only. liblog lives in an "android" sub-folder of the
# multiarch library directory, with its headers under /usr/include/android.
find_package(PkgConfig QUIET)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)

find_path(TINYXML2_INCLUDE_DIR tinyxml2.h REQUIRED)
find_library(TINYXML2_LIBRARY tinyxml2 REQUIRED)
add_library(camsched::tinyxml2 INTERFACE IMPORTED)
target_include_directories(camsched::tinyxml2 INTERFACE ${TINYXML2_INCLUDE_DIR})
target_link_libraries(camsched::tinyxml2 INTERFACE ${TINYXML2_LIBRARY})

find_path(LIBLOG_INCLUDE_DIR android/log.h PATHS /usr/include/android NO_DEFAULT_PATH REQUIRED)
find_library(LIBLOG_LIBRARY log
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android
  NO_DEFAULT_PATH REQUIRED)
get_filename_component(LIBLOG_DIR ${LIBLOG_LIBRARY} DIRECTORY)
add_library(camsched::liblog INTERFACE IMPORTED)
target_include_directories(camsched::liblog INTERFACE ${LIBLOG_INCLUDE_DIR})
target_link_libraries(camsched::liblog INTERFACE ${LIBLOG_LIBRARY})
