# The SDL2 display backend.
find_package(SDL2 REQUIRED)
target_link_libraries(win16 PRIVATE SDL2::SDL2)
