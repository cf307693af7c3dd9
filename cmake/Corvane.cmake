# One library per source folder. Every *.cpp of the folder goes into the library except
#   *_test.cpp   -> one GoogleTest executable <name>_tests for the folder
#   bench_*.cpp  -> one Google Benchmark executable each, named after the file
#   *_fuzz.cpp   -> one libFuzzer executable each (with CORVANE_FUZZ)
#   main.cpp     -> left to the folder's own CMakeLists
# Folders that need Qt say QT; core folders must not.
function(corvane_library name)
  cmake_parse_arguments(A "QT" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources ${all_sources})
  list(FILTER lib_sources EXCLUDE REGEX "(_test|_fuzz)\\.cpp$|/bench_[^/]*\\.cpp$|/main\\.cpp$")
  add_library(${name} STATIC ${lib_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
  endif()

  set(tests ${all_sources})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  if(tests)
    add_executable(${name}_tests ${tests})
    if(A_QT)
      set_target_properties(${name}_tests PROPERTIES AUTOMOC ON)
    endif()
    if(A_QT)
      target_link_libraries(${name}_tests PRIVATE ${name} ${A_TEST_DEPS} GTest::gtest GTest::gmock corvane_testmain_qt)
    else()
      target_link_libraries(${name}_tests PRIVATE ${name} ${A_TEST_DEPS} GTest::gtest GTest::gmock corvane_testmain)
    endif()
    gtest_discover_tests(${name}_tests
      DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CORVANE_AUTO_ANSWER=default;CORVANE_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR};CORVANE_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}"
                 TIMEOUT 300)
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
