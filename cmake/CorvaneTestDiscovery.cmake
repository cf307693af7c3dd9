# The tests of a GoogleTest program, listed when CTest starts (not after every link: a build that
# only compiles does not run each test program once more). CTest asks the program for its list
# when the list is missing or older than the program, through GoogleTest's own discovery script.
#
# Two CTest runs started together in one build folder may both find the list out of date. That
# script writes the list in chunks (the first truncates the file, the rest append), so two writers
# left it with every test twice, until the program was built again. Here each run writes a file of
# its own and renames it over the list once it is whole: the list CTest reads is one run's, whole,
# or not there yet; never two runs' together.
#
#   corvane_discover_tests(target [PROPERTIES name value ...])
function(corvane_discover_tests target)
  cmake_parse_arguments(A "" "" "PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(list "${base}_tests.cmake")
  set(script "${CMAKE_ROOT}/Modules/GoogleTestAddTests.cmake")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${list}\" OR NOT \"${list}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${list}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include(\"${script}\")\n"
    "    string(RANDOM LENGTH 16 own)\n"
    "    set(part \"${list}.\${own}.part\")\n"
    "    gtest_discover_tests_impl(\n"
    "      TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==]\n"
    "      TEST_EXECUTOR [==[]==]\n"
    "      TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      TEST_EXTRA_ARGS [==[]==]\n"
    "      TEST_PROPERTIES [==[${A_PROPERTIES}]==]\n"
    "      TEST_PREFIX [==[]==]\n"
    "      TEST_SUFFIX [==[]==]\n"
    "      TEST_FILTER [==[]==]\n"
    "      NO_PRETTY_TYPES [==[FALSE]==]\n"
    "      NO_PRETTY_VALUES [==[FALSE]==]\n"
    "      TEST_LIST [==[${target}_TESTS]==]\n"
    "      CTEST_FILE \"\${part}\"\n"
    "      TEST_DISCOVERY_TIMEOUT [==[120]==]\n"
    "      TEST_XML_OUTPUT_DIR [==[]==]\n"
    "    )\n"
    "    file(RENAME \"\${part}\" \"${list}\")\n"
    "  endif()\n"
    "  include(\"${list}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
