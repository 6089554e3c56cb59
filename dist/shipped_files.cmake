# What ships, listed once: each file by the name it has in the driver
# folder (or below it), where the build has it and the part it belongs to.
# The ZIP (dist/CMakeLists.txt), the setup (tools/setup, through the
# shipped_files.nsh written here) and the MSI (tools/msi) are all made from
# this list, and their checks compare what each holds with it, so adding a
# file is one line here.
#
# The parts:
#   driver    always installed
#   settings  the sample comZendro.INI: only where the folder has none
#   check     the check program (one choice in the setup and in the MSI,
#   console   the console and its sample check runs    with the console)
#   practice  the practice box, which goes beside Karvi.exe (setup, ZIP)
#   zip       in the ZIP only
set(shipped_files)
macro(ship part name source)
    list(APPEND shipped_files ${name})
    set(shipped_part_${name} ${part})
    set(shipped_source_${name} ${source})
endmacro()

set(dist ${CMAKE_SOURCE_DIR}/dist)
set(dist_bin ${CMAKE_BINARY_DIR}/dist)
ship(driver comZendro.dll $<TARGET_FILE:comZendro>)
ship(driver usbZendro40.dll $<TARGET_FILE:usbZendro40>)
ship(driver LIESMICH.txt ${dist_bin}/LIESMICH.txt)
ship(driver README.txt ${dist_bin}/README.txt)
ship(driver LICENSE.txt ${dist}/LICENSE.txt)
ship(settings comZendro.INI ${dist}/comZendro.INI)
ship(check interface_pruefung.exe $<TARGET_FILE:interface_pruefung>)
ship(console host_console.exe $<TARGET_FILE:host_console>)
ship(console pruefen_seriell.txt ${dist}/pruefen_seriell.txt)
ship(console pruefen_usb.txt ${dist}/pruefen_usb.txt)
ship(practice Uebungsbox/Zendro40.DLL $<TARGET_FILE:practice_box>)
ship(zip Uebungsbox/LIESMICH.txt ${dist}/Uebungsbox/LIESMICH.txt)

# shipped_in(VAR PART...): the names of the files of those parts, in the
# list's order
function(shipped_in var)
    set(names)
    foreach(name ${shipped_files})
        if(shipped_part_${name} IN_LIST ARGN)
            list(APPEND names ${name})
        endif()
    endforeach()
    set(${var} ${names} PARENT_SCOPE)
endfunction()

# The MSI's UpgradeCode: the same for every version, so that a newer MSI
# replaces an older one; the setup looks for it, so as not to install over
# an MSI's install, and the check program, to show where it installed.
set(msi_upgrade_uuid 7D3A52E1-4C8B-4F0E-9B61-2E5C8A1F4D37)
set(msi_upgrade_code "{${msi_upgrade_uuid}}")
# the check program finds the MSI's install by it (installed_copies_win32.cpp)
target_compile_definitions(tools_shared PRIVATE MSI_UPGRADE_CODE="${msi_upgrade_code}")

# For the setup script: the file lists of its components, the File lines
# that unpack them and the uninstaller's remove lines.
function(write_shipped_nsh path)
    set(text "; Written by dist/shipped_files.cmake from the list of shipped files: do not edit.\n")
    string(APPEND text "!define msi_upgrade_code \"${msi_upgrade_code}\"\n")
    foreach(part driver check console settings)
        shipped_in(names ${part})
        list(JOIN names " " joined)
        string(APPEND text "!define ${part}_files \"${joined}\"\n!macro file_${part}\n")
        foreach(name ${names})
            string(APPEND text "    File \"\${FILES}\\${name}\"\n")
        endforeach()
        string(APPEND text "!macroend\n")
    endforeach()
    # the settings stay at removal
    shipped_in(names driver check console)
    string(APPEND text "!macro remove_shipped\n")
    foreach(name ${names})
        string(APPEND text "    !insertmacro remove ${name}\n")
    endforeach()
    string(APPEND text "!macroend\n")
    file(CONFIGURE OUTPUT ${path} CONTENT "${text}" @ONLY)
endfunction()
