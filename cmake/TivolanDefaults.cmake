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

# Applies the project's warnings to a target we own (third-party headers stay untouched).
function(tivolan_target_defaults target)
  target_compile_options(${target} PRIVATE ${_tivolan_warnings})
endfunction()
