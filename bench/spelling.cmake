# Spelling as you type: typing in a long document with checking on and off, and how long a
# document takes to be checked through while the window is idle.
if(TARGET qnrichedit)
  add_executable(spelling_bench ${CMAKE_CURRENT_LIST_DIR}/spelling_bench.cpp)
  target_link_libraries(spelling_bench PRIVATE qnrichedit englishtext benchwidgetsmain)
endif()
