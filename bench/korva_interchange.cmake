# The interchange lives in the program's library.
target_link_libraries(${target} PRIVATE korva_core)
