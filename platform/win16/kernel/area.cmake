# A shared library that the kernel tests load as a module (LoadLibrary finds it beside the test
# program).
if(KORVA_TESTS)
    add_library(win16_kernel_testlib MODULE
                ${CMAKE_CURRENT_SOURCE_DIR}/tests/kernel/library/exporting_library.cpp)
    target_link_libraries(win16_kernel_testlib PRIVATE win16)
    set_target_properties(win16_kernel_testlib PROPERTIES PREFIX "lib")
endif()

# A WIN.INI from outside is read and written by a fuzzer (make fuzz).
korva_add_fuzzer(win16_profile_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/kernel/fuzz/profile_fuzz.cpp
                 LIBS win16)
