# Shared compile settings: one place for warnings and sanitizers.
find_package(Threads REQUIRED)

set(_tivolan_warnings -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 misreports asio's coroutine frame allocator as mismatched new/delete.
  list(APPEND _tivolan_warnings -Wno-mismatched-new-delete)
endif()
if(TIVOLAN_WERROR)
  list(APPEND _tivolan_warnings -Werror)
endif()

if(TIVOLAN_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(TIVOLAN_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Asio's atomic_thread_fence use trips GCC's -Wtsan, which -Werror would make fatal.
    add_compile_options(-Wno-tsan)
  endif()
  add_link_options(-fsanitize=thread)
elseif(TIVOLAN_SANITIZE STREQUAL "undefined")
  add_compile_options(-fsanitize=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=undefined)
elseif(NOT TIVOLAN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TIVOLAN_SANITIZE must be address, thread or undefined")
endif()

# Precompiled headers: the standard, Qt Core and QCoro headers (cmake/pch/TivolanPch.h), and
# GoogleTest in a test program (TivolanTestPch.h), parsed once per target instead of once per source:
# the app's and the tests' sources spend about half their compile time reading headers. Off by
# default where ccache compiles: ccache does not cache a compile that reads a precompiled header
# unless configured to.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(_tivolan_pch_default OFF)
else()
  set(_tivolan_pch_default ON)
endif()
option(TIVOLAN_PCH "Precompiled headers for the app's and the tests' targets" ${_tivolan_pch_default})

# A target of the app (it links Qt or the app's libraries) or a test program (it links GoogleTest)
# with at least three sources to compile (C++ or QML files) gets the precompiled header; for fewer,
# making it costs about as much as it saves. The tunnel core and the fixtures keep plain compiles.
function(_tivolan_precompiled_headers target)
  if(NOT TIVOLAN_PCH)
    return()
  endif()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  set(app FALSE)
  set(test FALSE)
  foreach(library IN LISTS libraries)
    if(library MATCHES "^(Qt6::|QCoro6::|tivolan_)")
      set(app TRUE)
    endif()
    if(library MATCHES "^GTest::|^tivolan_test_support$")
      set(test TRUE)
    endif()
  endforeach()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|qml)$")
  list(LENGTH sources count)
  if(NOT (app OR test) OR count LESS 3)
    return()
  endif()
  if(test)
    set(header ${PROJECT_SOURCE_DIR}/cmake/pch/TivolanTestPch.h)
  else()
    set(header ${PROJECT_SOURCE_DIR}/cmake/pch/TivolanPch.h)
  endif()
  target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
endfunction()

# Applies the project's warnings to a target we own (third-party headers stay untouched), and the
# precompiled headers above.
function(tivolan_target_defaults target)
  target_compile_options(${target} PRIVATE ${_tivolan_warnings})
  _tivolan_precompiled_headers(${target})
endfunction()
