# Help files from outside are read by a fuzzer (make fuzz).
korva_add_fuzzer(win16_helpfile_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/user/fuzz/helpfile_fuzz.cpp
                 LIBS win16)
if(TARGET win16_helpfile_fuzz)
    target_include_directories(win16_helpfile_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
