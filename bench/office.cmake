# DOCX and ODT beside RTF: opening and saving one document of 10 MB (bench/office_bench.cpp);
# bench/office_compare.sh times qn's conversions beside the office suite's and pandoc's.
# Included by bench/CMakeLists.txt.
if(TARGET qnoffice)
  add_executable(office_bench ${CMAKE_CURRENT_LIST_DIR}/office_bench.cpp)
  target_link_libraries(office_bench PRIVATE qnoffice rtfsample benchmark::benchmark)
endif()
