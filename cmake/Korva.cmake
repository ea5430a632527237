# Helpers shared by every module's CMakeLists.txt.

# korva_add_tests(<name> <dir> LIBS <libs...> [PROPERTIES <property value>...])
# One GoogleTest program from every .cpp file in <dir>; each test case becomes a CTest test,
# with the given test properties besides its environment.
function(korva_add_tests name dir)
    if(NOT KORVA_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "KORVA_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                                    ${ARG_PROPERTIES})
endfunction()

# korva_add_fuzzer(<name> <source> LIBS <libs...>)
# A libFuzzer target, built only in the fuzz configuration (make fuzz).
function(korva_add_fuzzer name source)
    if(NOT KORVA_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY KORVA_FUZZERS ${name})
endfunction()
