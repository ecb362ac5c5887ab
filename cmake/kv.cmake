# Helpers shared by every module's CMakeLists.

# kv_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable per module, registered with CTest test by test.
function(kv_add_test)
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} kvtestsupport GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  set(env "")
  if(KV_SANITIZE)
    set(env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 300 ENVIRONMENT "${env}")
endfunction()

# kv_add_library(NAME name KIND SHARED|STATIC DIRS dir... [LIBS ...] [PUBLIC_INCLUDE dir...])
# A deliverable's sources are the .cpp files of its folders. A deliverable whose
# folders hold no source yet builds from an empty unit, so that every target
# exists from the start.
function(kv_add_library)
  cmake_parse_arguments(L "" "NAME;KIND" "DIRS;LIBS;PUBLIC_INCLUDE" ${ARGN})
  set(sources)
  foreach(d ${L_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c)
    list(APPEND sources ${s})
  endforeach()
  if(NOT sources)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${L_NAME}_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// no source yet\n")
    endif()
    set(sources ${empty})
  endif()
  add_library(${L_NAME} ${L_KIND} ${sources})
  target_link_libraries(${L_NAME} PUBLIC kvinclude ${L_LIBS})
  foreach(d ${L_PUBLIC_INCLUDE})
    target_include_directories(${L_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${d})
  endforeach()
  foreach(d ${L_DIRS})
    target_include_directories(${L_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${d})
  endforeach()
  # clang's sanitizer runtimes live in the program, not in each library.
  if(L_KIND STREQUAL "SHARED" AND NOT KV_FUZZ)
    target_link_options(${L_NAME} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# kv_add_program(NAME name DIRS dir... LIBS ...)
function(kv_add_program)
  cmake_parse_arguments(P "" "NAME" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(d ${P_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND sources ${s})
  endforeach()
  if(NOT sources)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}_main.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "#include <cstdio>\nint main() { std::puts(\"${P_NAME}: not built yet\"); return 0; }\n")
    endif()
    set(sources ${empty})
  endif()
  add_executable(${P_NAME} ${sources})
  target_link_libraries(${P_NAME} PRIVATE kvinclude ${P_LIBS})
  foreach(d ${P_DIRS})
    target_include_directories(${P_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${d})
  endforeach()
endfunction()

# Adds every tests folder below this one that has a CMakeLists.txt: <dir>/tests
# and <dir>/tests/<area>, so that each area keeps its own test executable.
function(kv_add_test_dirs)
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/tests/CMakeLists.txt
                                             ${CMAKE_CURRENT_SOURCE_DIR}/*/tests/*/CMakeLists.txt
                                             ${CMAKE_CURRENT_SOURCE_DIR}/*/*/tests/*/CMakeLists.txt
                                             ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt
                                             ${CMAKE_CURRENT_SOURCE_DIR}/tests/*/CMakeLists.txt)
  list(REMOVE_DUPLICATES lists)
  list(SORT lists)
  foreach(f ${lists})
    get_filename_component(d ${f} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${d})
    add_subdirectory(${d} ${CMAKE_CURRENT_BINARY_DIR}/${rel})
  endforeach()
endfunction()

# kv_check_static_closed(NAME lib SOURCES ... [LIBS ...])
# A static library may call only what lies beneath it. The check links the
# whole of `lib`, with `SOURCES` standing for what every linker supplies (its
# module record) and only the libraries `lib` declares beneath it, into a
# throw-away shared library that allows no undefined symbol: a static library
# that calls back into the deliverable that links it fails the build here.
function(kv_check_static_closed)
  cmake_parse_arguments(C "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${C_NAME}_link_check SHARED ${C_SOURCES})
  target_link_libraries(${C_NAME}_link_check PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,${C_NAME}>" ${C_LIBS})
  target_link_options(${C_NAME}_link_check PRIVATE -Wl,--no-undefined)
  set_target_properties(${C_NAME}_link_check PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link_check)
endfunction()
