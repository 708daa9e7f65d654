# host/sys: clock, threads, locks, files and folders, environment, heap settings, system facts, console, font list.
target_sources(host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Heap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NumberLocale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemFacts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Thread.cpp
)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(host PRIVATE PkgConfig::FONTCONFIG)

# Single-instance lock, message boxes (SDL's box when a display exists), clipboard and URL opening.
target_sources(host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Clipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UrlOpener.cpp
)
if(NOT TARGET PkgConfig::SDL2)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
endif()
target_link_libraries(host PRIVATE PkgConfig::SDL2)
