# korva_add_resources(<target> <script.rc> SYMBOL <name> [INCLUDES <dir>...])
#
# Compiles a resource script with korva_rc at build time and adds the generated C++ source to
# <target>. The source defines `const win16::ResourceTable <name>`; the module declares it
#   extern const win16::ResourceTable <name>;
# and hands it to AttachResources(instance, <name>) when it starts. The script is recompiled
# whenever it, a header it includes or a file it names (icons, cursors, bitmaps, data files)
# changes. <target> must be defined in the directory that calls this function.
function(korva_add_resources target script)
    cmake_parse_arguments(ARG "" "SYMBOL" "INCLUDES" ${ARGN})
    if(NOT ARG_SYMBOL)
        message(FATAL_ERROR "korva_add_resources(${target} ...) needs SYMBOL <name>")
    endif()
    get_filename_component(script ${script} ABSOLUTE)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${ARG_SYMBOL}.cpp)
    set(include_args "")
    foreach(dir IN LISTS ARG_INCLUDES)
        get_filename_component(dir ${dir} ABSOLUTE)
        list(APPEND include_args -I ${dir})
    endforeach()
    add_custom_command(
        OUTPUT ${output}
        COMMAND korva_rc ${include_args} -d ${output}.d -s ${ARG_SYMBOL} -o ${output} ${script}
        DEPENDS korva_rc ${script}
        DEPFILE ${output}.d
        COMMENT "Compiling resources ${script}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
    target_link_libraries(${target} PRIVATE win16)
endfunction()
