# One warning policy for every target of the project.
add_compile_options(-Wall -Wextra)
if(CAMSCHED_WERROR)
  add_compile_options(-Werror)
endif()
# The scheduler never throws; keep the compiler from silently allowing it.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)
