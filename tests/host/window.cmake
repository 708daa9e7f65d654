# host/window tests: the SDL translator on hand-built events, the display-less window, cursor decoding;
# a real SDL window under the offscreen driver goes in the gl suite.
list(APPEND HOST_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/window/Cursor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/DisplayLoss_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/Translate_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/Window_test.cpp
)
list(APPEND HOST_GL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/window/SdlWindow_test.cpp
)
# The translator tests build SDL events by hand.
link_libraries(PkgConfig::SDL2)
