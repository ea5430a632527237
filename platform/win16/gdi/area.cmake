# GDI draws text through FreeType and writes printed pages to PDF through cairo.
find_package(Freetype REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GDI_CAIRO REQUIRED IMPORTED_TARGET cairo-pdf)
target_link_libraries(win16 PRIVATE Freetype::Freetype PkgConfig::GDI_CAIRO)
