# One library per source folder. Every *.cpp of the folder goes into the library except
#   *_test.cpp   -> one GoogleTest executable <name>_tests for the folder
#   bench_*.cpp  -> one Google Benchmark executable each, named after the file
#   *_fuzz.cpp   -> one libFuzzer executable each (with CORVANE_FUZZ)
#   main.cpp     -> left to the folder's own CMakeLists
# Folders that need Qt say QT; core folders must not (tools/check_layers.py checks it).
# Qt libraries and their tests compile the Qt headers they nearly all use once, as a precompiled
# header; so do all tests with GoogleTest's.
set(CORVANE_QT_PCH <QApplication> <QDialog> <QEvent> <QImage> <QLabel> <QLineEdit> <QPainter>
    <QPointer> <QPushButton> <QString> <QTimer> <QWidget>)

# A compiled header holds the absolute folder it was made in, so ccache, which hashes the header
# into every source that uses it, would miss in each new clone. Beside each compiled header we
# leave a checksum of what it is made from (the header list, the compiler and its flags, the
# library versions); ccache hashes that instead (pch_external_checksum, set by scripts/build.sh).
# The sources' own flags and defines stay in ccache's hash as always.
function(corvane_precompile_headers target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  if(CORVANE_CCACHE)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    set(inputs "${ARGN}|${CMAKE_CXX_COMPILER}|${CMAKE_CXX_COMPILER_VERSION}|${CMAKE_CXX_FLAGS}"
               "|${CMAKE_CXX_FLAGS_${config}}|${CMAKE_CXX_STANDARD}|Qt ${Qt6_VERSION}|GTest ${GTest_VERSION}"
               "|${CORVANE_SANITIZE}|${CORVANE_FUZZ}|${CORVANE_WERROR}|${CORVANE_TEST_OPT}")
    string(SHA256 sum "${inputs}")
    file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/cmake_pch.hxx.gch.sum
         CONTENT "${sum}\n")
  endif()
endfunction()

# A compiled header costs as much as a dozen ordinary files, and the headers, flags and
# definitions are the same across each group of targets: the Qt libraries ("qt"), the test
# programs of the Qt-free libraries ("tests") and the Qt test programs ("qt_tests"). Each group
# compiles its header once, in a small object library of its own (so that no program waits for
# another one to be linked), and its members reuse it.
function(corvane_shared_pch target group)
  set(donor corvane_pch_${group})
  if(NOT TARGET ${donor})
    set(source ${PROJECT_BINARY_DIR}/pch/${group}.cpp)
    file(GENERATE OUTPUT ${source} CONTENT "// Makes the compiled header of the ${group} group.\n")
    add_library(${donor} OBJECT ${source})
    if(group MATCHES "qt")
      target_link_libraries(${donor} PRIVATE Qt6::Widgets)
    endif()
    if(group MATCHES "tests")
      target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock)
      corvane_test_options(${donor})
    endif()
    corvane_precompile_headers(${donor} ${ARGN})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# The test programs' own files are compiled for debugging, not speed (the libraries they test
# keep the build type's optimisation), and in batches that share the heavy GoogleTest and Qt
# headers' code: together most of a cold build's time.
function(corvane_test_options target)
  if(CORVANE_TEST_OPT)
    target_compile_options(${target} PRIVATE ${CORVANE_TEST_OPT})
  endif()
  if(CORVANE_FUZZ)
    # The fuzz build's coverage counters guide the fuzz targets through the libraries; the test
    # programs' own files, built in the same pass for the sanitizers, compile and run without them.
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(CORVANE_UNITY_TESTS)
    # Batched once the folder's CMakeLists has given its sources their last properties (a deferred
    # call reads its variables when it runs, so the name is written into it now).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL corvane_batch_sources [[${target}]])")
    # A fixture in an unnamed namespace is fine in its own file; included into a batch, GCC
    # would warn that the test classes derived from it sit in a "header".
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# The batches are our own rather than CMake's unity build, whose batch files include each source
# by its absolute path: that path differs in every clone, so ccache would miss every batch of a
# fresh clone (CI's). Ours include each source by its path below the source root, found through
# an include folder that ccache rewrites relative to its base folder, so a batch's text and its
# compile line are the same in every clone. As in CMake's unity build, sources with flags of their
# own stay alone, and the batches keep the target's source order.
function(corvane_batch_sources target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(batchable)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
    if(NOT inside OR NOT path MATCHES "\\.cpp$")
      continue()
    endif()
    set(own FALSE)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${path}" ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    if(NOT own)
      list(APPEND batchable "${path}")
    endif()
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  set(batch 0)
  set(members)
  foreach(path IN LISTS batchable ITEMS "")
    if(path)
      list(APPEND members "${path}")
      list(LENGTH members size)
    endif()
    if(members AND (NOT path OR size EQUAL CORVANE_UNITY_BATCH))
      set(text "// Test files compiled together (cmake/Corvane.cmake); made by CMake.\n")
      foreach(member IN LISTS members)
        cmake_path(RELATIVE_PATH member BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE relative)
        string(APPEND text "#include \"${relative}\"\n")
      endforeach()
      set(file "${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_${batch}.cpp")
      # CONFIGURE writes only a changed text, so an unchanged batch keeps its time stamp.
      file(CONFIGURE OUTPUT "${file}" CONTENT "${text}" @ONLY)
      set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
      target_sources(${target} PRIVATE "${file}")
      math(EXPR batch "${batch} + 1")
      set(members)
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/CorvaneTestDiscovery.cmake)

add_custom_target(corvane_core_tests)
function(corvane_library name)
  cmake_parse_arguments(A "QT" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources ${all_sources})
  list(FILTER lib_sources EXCLUDE REGEX "(_test|_fuzz)\\.cpp$|/bench_[^/]*\\.cpp$|/main\\.cpp$")
  if(lib_sources)
    add_library(${name} STATIC ${lib_sources})
    set(scope PUBLIC)
  else()
    # A folder with headers only (or none yet) still gives its users its include path and links.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} ${scope} ${A_DEPS} Threads::Threads)
  if(A_QT)
    if(lib_sources)
      set_target_properties(${name} PROPERTIES AUTOMOC ON)
      corvane_shared_pch(${name} qt ${CORVANE_QT_PCH} <string> <vector> <functional> <memory>)
    endif()
    target_link_libraries(${name} ${scope} Qt6::Widgets)
  endif()

  set(tests ${all_sources})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  if(tests)
    add_executable(${name}_tests ${tests})
    corvane_test_options(${name}_tests)
    # GoogleTest's headers dominate the compile time of test files.
    if(A_QT)
      set_target_properties(${name}_tests PROPERTIES AUTOMOC ON)
      corvane_shared_pch(${name}_tests qt_tests <gtest/gtest.h> <gmock/gmock.h> <string> <vector> ${CORVANE_QT_PCH})
    else()
      corvane_shared_pch(${name}_tests tests <gtest/gtest.h> <gmock/gmock.h> <string> <vector>)
    endif()
    if(A_QT)
      target_link_libraries(${name}_tests PRIVATE ${name} ${A_TEST_DEPS} GTest::gtest GTest::gmock corvane_testmain_qt)
    else()
      target_link_libraries(${name}_tests PRIVATE ${name} ${A_TEST_DEPS} GTest::gtest GTest::gmock corvane_testmain)
    endif()
    # Tests of the Qt-free libraries carry the label "core" and build under corvane_core_tests:
    # the code that reads courses, pictures, documents and replies lives there, and CI's sanitizer
    # pass runs these (scripts/test.sh).
    if(A_QT)
      set(labels gui)
    else()
      set(labels core)
      add_dependencies(corvane_core_tests ${name}_tests)
    endif()
    corvane_discover_tests(${name}_tests PROPERTIES TIMEOUT 300 LABELS ${labels})
  endif()

  if(CORVANE_BENCH)
    set(benches ${all_sources})
    list(FILTER benches INCLUDE REGEX "/bench_[^/]*\\.cpp$")
    foreach(b ${benches})
      get_filename_component(bname ${b} NAME_WE)
      add_executable(${bname} ${b})
      target_link_libraries(${bname} PRIVATE ${name} ${A_TEST_DEPS} benchmark::benchmark benchmark::benchmark_main)
    endforeach()
  endif()

  if(CORVANE_FUZZ)
    set(fuzzers ${all_sources})
    list(FILTER fuzzers INCLUDE REGEX "_fuzz\\.cpp$")
    foreach(f ${fuzzers})
      get_filename_component(fname ${f} NAME_WE)
      add_executable(${fname} ${f})
      target_compile_options(${fname} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_options(${fname} PRIVATE -fsanitize=fuzzer,address,undefined)
      target_link_libraries(${fname} PRIVATE ${name} ${A_TEST_DEPS})
    endforeach()
  endif()
endfunction()
