# The editing benchmark turns, mirrors and groups objects through the program's library.
target_link_libraries(${target} PRIVATE korva_core)
