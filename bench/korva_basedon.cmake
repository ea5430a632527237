# The Based On looks run inside the program, started headless.
target_link_libraries(${target} PRIVATE korva_core)
