# The function benchmarks reach the library's operations directly and build documents with the
# tests' fixture.
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/kcalc/src
                                             ${CMAKE_SOURCE_DIR}/kcalc/tests)
