# The hit-testing benchmark picks through the program's library.
target_link_libraries(${target} PRIVATE korva_core)
