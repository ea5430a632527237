# Builds the distribution disk (run by the dist target in script mode):
#   DISK       the disk's directory, made anew
#   STAGE      a scratch directory for the sets' contents
#   KORVA KSETUP PKUNZIP PIF PROGMAN SERVICE MKZIP SAMPLES HELP   the build's files and tools
#   LIBRARIES  the shared libraries of the program, |-separated
#   PATCHELF   patchelf, which makes every program and library find its libraries beside it
#   STRIP      strip, which leaves the debugging information out
#
# The disk holds the installer and what it needs to run from there (the layer's library and
# its desktop service), the archive tool with its PIF, the marker of the "Program" disk, Program
# Manager, and the sets: exe.zip (the program), dll.zip (its libraries), korvahlp.zip (help),
# samples.zip (sample drawings), korvaart.zip (art), apps.zip (Program Manager) and revoz.zip.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
file(REMOVE_RECURSE ${DISK} ${STAGE})
foreach(dir exe dll help samples korvaart apps revoz)
    file(MAKE_DIRECTORY ${STAGE}/${dir})
endforeach()
file(MAKE_DIRECTORY ${DISK})

function(place source destination)
    file(COPY_FILE ${source} ${destination})
    execute_process(COMMAND ${STRIP} --strip-debug ${destination})
    execute_process(COMMAND ${PATCHELF} --set-rpath $ORIGIN ${destination} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dist: patchelf failed on ${destination}")
    endif()
endfunction()

place(${KORVA} ${STAGE}/exe/korva.exe)
place(${SERVICE} ${STAGE}/exe/korva-desktop)
foreach(library IN LISTS LIBRARIES)
    get_filename_component(name ${library} NAME)
    place(${library} ${STAGE}/dll/${name})
endforeach()
file(COPY_FILE ${HELP} ${STAGE}/help/korva.hlp)
place(${PROGMAN} ${STAGE}/apps/progman)
file(WRITE ${STAGE}/revoz/README.TXT
     "Dado Zeda\r\n\r\nThis set has no files yet in this release of Korva.\r\n")
execute_process(COMMAND ${SAMPLES} ${STAGE}/samples ${STAGE}/korvaart RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dist: the sample drawings could not be made")
endif()

foreach(set exe:exe dll:dll help:korvahlp samples:samples korvaart:korvaart apps:apps revoz:revoz)
    string(REPLACE ":" ";" parts ${set})
    list(GET parts 0 dir)
    list(GET parts 1 zip)
    execute_process(COMMAND ${MKZIP} ${DISK}/${zip}.zip ${STAGE}/${dir} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dist: ${zip}.zip could not be made")
    endif()
endforeach()

place(${KSETUP} ${DISK}/ksetup)
place(${PKUNZIP} ${DISK}/pkunzip.exe)
place(${PROGMAN} ${DISK}/progman)
place(${SERVICE} ${DISK}/korva-desktop)
foreach(library IN LISTS LIBRARIES)
    get_filename_component(name ${library} NAME)
    if(name STREQUAL "libwin16.so")
        place(${library} ${DISK}/${name})
    endif()
endforeach()
file(COPY_FILE ${PIF} ${DISK}/pkunzip.pif)
file(WRITE ${DISK}/Program "Korva Program Disk\r\n")
file(WRITE ${DISK}/README.TXT
     "Korva distribution disk\r\n\r\n"
     "Start progman (Program Manager) if it is not running, then ksetup.\r\n"
     "The installer unpacks Korva into the directory you choose and adds it to the\r\n"
     "desktop's application menu.\r\n")
file(REMOVE_RECURSE ${STAGE})
file(TOUCH ${DISK}.stamp)
