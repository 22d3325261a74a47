# retrax_add_gtest(NAME SOURCES ... LIBS ... [GUI] [SERIAL] [TIMEOUT s]): one GoogleTest binary, each test in
# ctest. GUI tests run on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise (see tests/support).
# SERIAL tests run with no other test beside them.
find_package(GTest REQUIRED)
include(GoogleTest)

function(retrax_add_gtest name)
  cmake_parse_arguments(ARG "GUI;SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} retrax_gui_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  set(properties TIMEOUT ${ARG_TIMEOUT})
  if(ARG_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
