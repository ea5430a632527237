# The benchmarks build their documents with the tests' fixture.
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/kcalc/tests)
