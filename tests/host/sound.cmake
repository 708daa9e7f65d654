list(APPEND HOST_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sound/Buffer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/Mixer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/Device_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound/OutputWatch_test.cpp
)
