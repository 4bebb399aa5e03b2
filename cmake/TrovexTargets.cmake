# One static library per source folder tree; every .cpp below the folder belongs to it.
function(trovex_library name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN}
      Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Xml Qt6::Network Qt6::DBus Qt6::Multimedia Qt6::Svg
      Boost::context Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN}
      Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Xml Qt6::Network Qt6::DBus Qt6::Multimedia Qt6::Svg
      Boost::context Threads::Threads)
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
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
