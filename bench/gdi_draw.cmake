# The drawing benchmark: our GDI (in win16) measured against cairo on the same shapes.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(${target} PRIVATE win16 PkgConfig::CAIRO)
