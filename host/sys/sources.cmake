# host/sys: clock, threads, locks, files and folders, environment and system facts.
target_sources(host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Files.cpp
)
