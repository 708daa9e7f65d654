# host/sound: DirectSound-shaped buffers mixed in software into SDL2's audio output.
target_sources(host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManualOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OutputWatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SdlOutput.cpp
)
pkg_check_modules(TARN_SOUND_SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(host PRIVATE PkgConfig::TARN_SOUND_SDL2)
