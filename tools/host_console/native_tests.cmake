# The console's pure parts, tested natively: reading a command line and
# putting results into words. Included from tests/native/CMakeLists.txt
# after its find_package(GTest) and include(GoogleTest):
#   include(${CMAKE_SOURCE_DIR}/tools/host_console/native_tests.cmake)
set(host_console_dir ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(host_console_root ${host_console_dir}/../.. ABSOLUTE)
add_executable(host_console_parse_test
    ${host_console_root}/tests/native/host_console_parse_test.cpp
    ${host_console_dir}/command_line.cpp
    ${host_console_dir}/result_text.cpp)
target_include_directories(host_console_parse_test PRIVATE ${host_console_dir} ${host_console_root}/include)
target_compile_options(host_console_parse_test PRIVATE
    -fsanitize=address,undefined -fno-sanitize-recover=all -Wall -Wextra)
target_link_options(host_console_parse_test PRIVATE -fsanitize=address,undefined)
target_link_libraries(host_console_parse_test PRIVATE GTest::gtest_main)
gtest_discover_tests(host_console_parse_test TEST_PREFIX "native.")
