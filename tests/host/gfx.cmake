# host/gfx tests: device logic on the recording backend; pixels on the GL backend (label gl).
list(APPEND HOST_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx/Device_test.cpp)
list(APPEND HOST_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx/GLFrameThrottle_test.cpp)
list(APPEND HOST_GL_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx/GLDevice_test.cpp)
