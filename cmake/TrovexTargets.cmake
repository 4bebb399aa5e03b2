# One static library per source folder tree; every .cpp below the folder belongs to it.
#   trovex_library(<name> <dir> <libraries>... [QT_PUBLIC <modules>...] [QT_PRIVATE <modules>...])
# Qt modules are named without the prefix (Core, Gui, Widgets, ...): QT_PUBLIC for the ones
# the library's public headers include, QT_PRIVATE for the ones only its sources use.
function(trovex_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 _arg "" "" "QT_PUBLIC;QT_PRIVATE")
  list(TRANSFORM _arg_QT_PUBLIC PREPEND Qt6:: OUTPUT_VARIABLE _qt_public)
  list(TRANSFORM _arg_QT_PRIVATE PREPEND Qt6:: OUTPUT_VARIABLE _qt_private)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${_arg_UNPARSED_ARGUMENTS} ${_qt_public} Boost::context Threads::Threads)
    target_link_libraries(${name} PRIVATE ${_qt_private})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${_arg_UNPARSED_ARGUMENTS} ${_qt_public} Boost::context Threads::Threads)
  endif()
endfunction()

# One GoogleTest executable per test folder, linked with the shared test main.
function(trovex_test_suite folder)
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  set(_target tests_${folder})
  add_executable(${_target} ${_sources})
  target_link_libraries(${_target} PRIVATE trovex_test_support ${ARGN} GTest::gtest GTest::gmock)
  target_include_directories(${_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  add_dependencies(${_target} trovex_bundle)
  gtest_discover_tests(${_target}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${folder}
    DISCOVERY_TIMEOUT 60)
endfunction()
