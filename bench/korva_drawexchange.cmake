# The drawing exchange benchmark runs inside the program, started headless, with the CGM filter's
# reader linked in.
target_link_libraries(${target} PRIVATE korva_core cgmfiltr_reader)
