# Shared compile settings and helpers for every target of the tree.

# Geometry tests sit exactly on tolerance boundaries: no fused multiply-add, no fast-math.
add_compile_options(-ffp-contract=off -fno-fast-math)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra>)

if(OMBRIX_FUZZ)
  # Every library the fuzz targets link is instrumented for coverage.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(OMBRIX_TSAN)
  # The tree of the concurrency tests: threads that share a drawing.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(OMBRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every .cpp below the current folder, except those in subfolders that are
# targets of their own (they hold a CMakeLists.txt).
function(ombrix_folder_sources out)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE _lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(_src)
  foreach(_f ${_all})
    set(_own TRUE)
    foreach(_l ${_lists})
      get_filename_component(_d ${_l} DIRECTORY)
      string(FIND "${_f}" "${_d}/" _pos)
      if(_pos EQUAL 0)
        set(_own FALSE)
      endif()
    endforeach()
    if(_own)
      list(APPEND _src ${_f})
    endif()
  endforeach()
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# The include directory of a folder target: a staging folder under the build
# tree holding only a link to the folder itself, at its path from the project
# root. A target sees its own headers and those of the targets it links, so an
# include of a layer it does not build on fails to compile.
function(ombrix_stage_includes target scope)
  file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(_stage ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(_parent ${_stage}/${_rel} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_stage}/${_rel} SYMBOLIC)
  target_include_directories(${target} ${scope} ${_stage})
endfunction()

# One library per folder, found again when files are added.
function(ombrix_folder_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;PUBLIC_LIBS" ${ARGN})
  ombrix_folder_sources(_src)
  if(NOT _src)
    # A folder whose first code has not arrived yet.
    add_library(${target} INTERFACE)
    ombrix_stage_includes(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC_LIBS})
    return()
  endif()
  add_library(${target} STATIC ${_src})
  ombrix_stage_includes(${target} PUBLIC)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
endfunction()

# One test program per test folder; LABEL is unit, gui or gl. CTest sees each
# test case on its own (listed from the program when ctest starts, so that the
# sanitizer build never runs a program at build time).
include(GoogleTest)
function(ombrix_folder_test target)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
  ombrix_folder_sources(_src)
  if(NOT _src)
    return()
  endif()
  add_executable(${target} ${_src})
  if(ARG_LABEL STREQUAL "unit")
    target_link_libraries(${target} PRIVATE ombrix_test_support ${ARG_LIBS})
  else()
    target_link_libraries(${target} PRIVATE ombrix_test_support_qt ${ARG_LIBS})
  endif()
  # Given at run time, not compiled in, so that clones in other folders share the compiler cache.
  set(_env "OMBRIX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  if(ARG_LABEL STREQUAL "gui")
    list(APPEND _env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT ARG_LABEL STREQUAL "unit")
    # Qt and Mesa keep memory until exit on purpose.
    list(APPEND _env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  # Listing the cases starts the program as well (a Qt one opens its
  # application object): the launcher gives it the same surroundings.
  set(_launch env ${_env})
  if(ARG_LABEL STREQUAL "gl")
    set(_launch xvfb-run -a -s "-screen 0 1280x1024x24" ${_launch})
  endif()
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${_launch})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${_env}")
endfunction()

# One benchmark program per bench folder.
function(ombrix_folder_bench target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  ombrix_folder_sources(_src)
  if(NOT _src)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${target} ${_src} ${PROJECT_SOURCE_DIR}/bench/support/BenchMain.cpp)
  # The benches' shared helpers (bench/support).
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
  target_link_libraries(${target} PRIVATE benchmark::benchmark ombrix_platform_base ${ARG_LIBS})
endfunction()
