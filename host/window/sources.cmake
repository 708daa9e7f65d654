# host/window: windows, window messages and cursors over SDL2, plus the display-less backend for tests.
target_sources(host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayLoss.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NullPlatform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SdlPlatform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Translate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/X11State.cpp
)
# The X11 headers define macros (None, Bool, Status) that must not reach the other sources of a unity build.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/X11State.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/DisplayLoss.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
if(NOT TARGET PkgConfig::SDL2)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
endif()
target_link_libraries(host PRIVATE PkgConfig::SDL2)
# The window manager's changes of a window's state are read from X11 properties (SDL runs on X11).
if(NOT TARGET PkgConfig::X11)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
endif()
target_link_libraries(host PRIVATE PkgConfig::X11)
# A lost Wayland connection is told apart from a quit by the display's own error.
if(NOT TARGET PkgConfig::WaylandClient)
  pkg_check_modules(WaylandClient REQUIRED IMPORTED_TARGET GLOBAL wayland-client)
endif()
target_link_libraries(host PRIVATE PkgConfig::WaylandClient)
