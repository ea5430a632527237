# The testing API writes screenshots as PNG.
find_package(PNG REQUIRED)
target_link_libraries(win16 PRIVATE PNG::PNG)
