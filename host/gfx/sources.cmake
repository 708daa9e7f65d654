# host/gfx: the graphics device (OpenGL 3.3 core backend in an SDL2 window, and the recording backend).
target_sources(host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Faults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GLDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GLFrameThrottle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GLFunctions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GLPixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GLProgramCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GLSurface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordingDevice.cpp
)
if(NOT TARGET PkgConfig::SDL2)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
endif()
# GL entry points are fetched through SDL at run time; only the GL headers are needed here. Private: no layer
# above sees SDL; the host's GL tests link it themselves to open their own window.
target_link_libraries(host PRIVATE PkgConfig::SDL2)
