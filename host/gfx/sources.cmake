# host/gfx: the graphics device (OpenGL 3.3 core backend in an SDL2 window, and the recording backend).
target_sources(host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Faults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GLDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordingDevice.cpp
)
pkg_check_modules(TARN_GFX_SDL2 REQUIRED IMPORTED_TARGET sdl2)
# GL entry points are fetched through SDL at run time; only the GL headers are needed here.
target_link_libraries(host PUBLIC PkgConfig::TARN_GFX_SDL2)
