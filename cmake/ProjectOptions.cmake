# The project's warnings and build options live on one INTERFACE target that
# every target of ours links (checked at the end of configure), so a new
# target cannot miss them and third-party code built here is left alone.
add_library(camsched_options INTERFACE)
target_compile_options(camsched_options INTERFACE -Wall -Wextra)
if(CAMSCHED_WERROR)
  target_compile_options(camsched_options INTERFACE -Werror)
endif()
# The scheduler never throws; keep the compiler from silently allowing it. A
# tool's option parser that reports through exceptions gets -fexceptions on
# its one source file, which comes after this on the command line.
target_compile_options(camsched_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)

if(CAMSCHED_SANITIZE)
  set(_san "-fsanitize=${CAMSCHED_SANITIZE}" -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_compile_options(camsched_options INTERFACE ${_san} -g)
  target_link_options(camsched_options INTERFACE ${_san})
endif()

if(CAMSCHED_COVERAGE)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(camsched_options INTERFACE -fprofile-instr-generate -fcoverage-mapping)
    target_link_options(camsched_options INTERFACE -fprofile-instr-generate)
  else()
    target_compile_options(camsched_options INTERFACE --coverage -O0)
    target_link_options(camsched_options INTERFACE --coverage)
  endif()
endif()

# Fails configure when a target defined below the project's source folder
# does not link camsched_options. Call once, after every add_subdirectory.
function(camsched_check_options dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    if(_type STREQUAL "UTILITY" OR _t STREQUAL "camsched_options")
      continue()
    endif()
    get_target_property(_links ${_t} LINK_LIBRARIES)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_t} INTERFACE_LINK_LIBRARIES)
    endif()
    if(NOT "camsched_options" IN_LIST _links)
      message(FATAL_ERROR "Target ${_t} (${dir}) does not link camsched_options")
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    string(FIND "${_d}" "${PROJECT_SOURCE_DIR}/" _at)
    if(_at EQUAL 0)
      camsched_check_options(${_d})
    endif()
  endforeach()
endfunction()
