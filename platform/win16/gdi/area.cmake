# GDI draws text through FreeType and writes printed pages to PDF through cairo.
find_package(Freetype REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GDI_CAIRO REQUIRED IMPORTED_TARGET cairo-pdf)
target_link_libraries(win16 PRIVATE Freetype::Freetype PkgConfig::GDI_CAIRO)

# Metafiles from outside are played by a fuzzer (make fuzz).
korva_add_fuzzer(gdi_metafile_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/gdi/fuzz/metafile_fuzz.cpp LIBS win16)
