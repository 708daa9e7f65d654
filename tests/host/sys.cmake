list(APPEND HOST_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/sys/Files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/Clock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/Console_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/Desktop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/Environment_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/FontList_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/Heap_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/SystemFacts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/Thread_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/MessageBox_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/SingleInstance_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sys/Signals_test.cpp
)
