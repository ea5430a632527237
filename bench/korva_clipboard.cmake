# The clipboard benchmark copies and pastes inside the program, started headless.
target_link_libraries(${target} PRIVATE korva_core)
