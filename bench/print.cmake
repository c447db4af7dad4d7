# Printing: long documents, long paragraphs, long tables and deep nesting, to a PDF file.
# Included by bench/CMakeLists.txt; its main (benchwidgetsmain) is the widget benchmarks'.
if(TARGET qnprint)
  add_executable(printing_bench ${CMAKE_CURRENT_LIST_DIR}/printing_bench.cpp)
  target_link_libraries(printing_bench PRIVATE qnprint benchwidgetsmain)
endif()
