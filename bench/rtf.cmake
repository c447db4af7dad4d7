# The RTF codec's read and write times. Included by bench/CMakeLists.txt.
if(TARGET qnrtf)
  add_executable(rtf_bench ${CMAKE_CURRENT_LIST_DIR}/rtf_bench.cpp)
  target_link_libraries(rtf_bench PRIVATE qnrtf rtfsample benchmark::benchmark)
endif()
