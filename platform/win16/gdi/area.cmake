# GDI draws text through FreeType.
find_package(Freetype REQUIRED)
target_link_libraries(win16 PRIVATE Freetype::Freetype)
