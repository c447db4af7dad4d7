# The rich-edit widget's display times for compressed (one very long line) and ordinary text.
# Included by bench/CMakeLists.txt; needs the editor's targets.
if(TARGET qnrichedit)
  add_library(benchwidgetsmain STATIC ${CMAKE_CURRENT_LIST_DIR}/widgets_main.cpp)
  target_link_libraries(benchwidgetsmain PUBLIC Qt6::Widgets benchmark::benchmark)
  add_executable(richedit_bench ${CMAKE_CURRENT_LIST_DIR}/richedit_bench.cpp)
  target_link_libraries(richedit_bench PRIVATE qnrichedit benchwidgetsmain)
endif()
