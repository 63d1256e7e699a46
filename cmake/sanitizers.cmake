# Build options for checking korvel under sanitizers and for fuzzing it.

option(KORVEL_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KORVEL_FUZZ "Build the libFuzzer targets under tests/fuzz/ (needs clang, implies KORVEL_SANITIZE)" OFF)
set(KORVEL_FUZZ_SECONDS 30 CACHE STRING "How long each fuzz target runs as a test")

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    message(FATAL_ERROR "clang ${CMAKE_CXX_COMPILER_VERSION} cannot compile libstdc++'s std::expected; use clang 16 or later")
  endif()
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
    # libstdc++ 12 offers std::expected only when __cpp_concepts reads 202002. Clang 16 to 18
    # implement the conditionally trivial special members it relies on but still report 201907.
    add_compile_options(-U__cpp_concepts -D__cpp_concepts=202002L)
  endif()
endif()

if(KORVEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KORVEL_FUZZ needs clang (configure with CXX=clang++-16)")
  endif()
  set(KORVEL_SANITIZE ON CACHE BOOL "" FORCE)
  # Coverage feedback must come from the library under test, not only from the fuzz targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(KORVEL_SANITIZE)
  # Any finding stops the program, so a test that meets one fails instead of printing and going on.
  set(korvel_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${korvel_sanitizer_flags} -fno-omit-frame-pointer)
  add_link_options(${korvel_sanitizer_flags})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's instrumentation makes this warning misfire inside libstdc++ (<regex>, <functional>).
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
