# The desktop service, a program of its own that the layer starts on demand; it is built beside
# the library, where the layer looks for it.
add_executable(korva-desktop ${CMAKE_CURRENT_SOURCE_DIR}/service/main.cpp
                             ${CMAKE_CURRENT_SOURCE_DIR}/service/service.cpp)
target_include_directories(korva-desktop PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(korva-desktop PRIVATE win16)
target_link_libraries(win16 PRIVATE ${CMAKE_DL_LIBS})

# Records from the desktop's socket are read by a fuzzer (make fuzz).
korva_add_fuzzer(desktop_records_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/desktop/fuzz/records_fuzz.cpp)
if(TARGET desktop_records_fuzz)
    target_sources(desktop_records_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/desktop/wire.cpp)
    target_include_directories(desktop_records_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
