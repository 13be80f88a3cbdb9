# The Debian package: what `cmake --install` puts under /usr and how CPack's DEB
# generator wraps it (scripts/package.sh runs it on the main build).
#
#   lib/vst3/Zentrope Quillfold.vst3       the VST3 bundle, where every VST3 host looks
#   lib/lv2/Zentrope Quillfold.lv2         the LV2 bundle, where every LV2 host looks
#   bin/zentrope-quillfold                 the standalone app (its desktop entry and icon beside)
#   bin/quillfold                          the tool, with its manual page and bash completion,
#                                          both written from its own --help texts at build time
#   share/doc/zentrope-quillfold/          README, copyright, changelog
#
# Only a top-level build packages: a project that adds this one with add_subdirectory
# gets no install rules from it.

set(QUILLFOLD_PACKAGE_NAME zentrope-quillfold)
set(QUILLFOLD_PACKAGE_DOC_DIR share/doc/${QUILLFOLD_PACKAGE_NAME})
set(QUILLFOLD_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(QUILLFOLD_PACKAGING_BUILD_DIR "${PROJECT_BINARY_DIR}/packaging")
# Debian wants an address with the maintainer's name: one at the vendor's domain.
set(QUILLFOLD_PACKAGE_MAINTAINER "Zentrope <packages@zentrope.audio>")

# Debian's interpreter, whose python3-pil draws the icons (a pyenv one may lack it).
find_program(QUILLFOLD_PACKAGING_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QUILLFOLD_PACKAGING_PYTHON)
    find_program(QUILLFOLD_PACKAGING_PYTHON NAMES python3 REQUIRED)
endif()

# The date of the package's changelog entry and manual pages: SOURCE_DATE_EPOCH when set
# (reproducible builds), else the date of the last commit, else today.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(quillfold_package_epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
    execute_process(COMMAND git log -1 --format=%ct
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE quillfold_package_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE quillfold_git_result ERROR_QUIET)
    if(NOT quillfold_git_result EQUAL 0 OR quillfold_package_epoch STREQUAL "")
        string(TIMESTAMP quillfold_package_epoch "%s" UTC)
    endif()
endif()

# The manual page and bash completion of the tool, from its --help texts, and the
# app's icons, from the banner's quill: rewritten whenever the tool or a script changes.
set(QUILLFOLD_MAN_PAGE "${QUILLFOLD_PACKAGING_BUILD_DIR}/quillfold.1.gz")
set(QUILLFOLD_APP_MAN_PAGE "${QUILLFOLD_PACKAGING_BUILD_DIR}/zentrope-quillfold.1.gz")
set(QUILLFOLD_COMPLETION "${QUILLFOLD_PACKAGING_BUILD_DIR}/quillfold")
set(QUILLFOLD_CHANGELOG "${QUILLFOLD_PACKAGING_BUILD_DIR}/changelog.gz")
set(QUILLFOLD_ICON_SIZES 48 128 256)
set(quillfold_icons)
foreach(size IN LISTS QUILLFOLD_ICON_SIZES)
    list(APPEND quillfold_icons "${QUILLFOLD_PACKAGING_BUILD_DIR}/icons/${size}x${size}/apps/${QUILLFOLD_PACKAGE_NAME}.png")
endforeach()

add_custom_command(
    OUTPUT "${QUILLFOLD_MAN_PAGE}" "${QUILLFOLD_COMPLETION}"
    COMMAND "${QUILLFOLD_PACKAGING_PYTHON}" "${QUILLFOLD_PACKAGING_DIR}/help-docs.py"
        --tool "$<TARGET_FILE:quillfold>" --epoch "${quillfold_package_epoch}"
        --man "${QUILLFOLD_MAN_PAGE}" --completion "${QUILLFOLD_COMPLETION}"
    DEPENDS quillfold "${QUILLFOLD_PACKAGING_DIR}/help-docs.py"
    COMMENT "Writing the manual page and bash completion of quillfold from its --help texts"
    VERBATIM)

add_custom_command(
    OUTPUT "${QUILLFOLD_APP_MAN_PAGE}" "${QUILLFOLD_CHANGELOG}" ${quillfold_icons}
    COMMAND "${QUILLFOLD_PACKAGING_PYTHON}" "${QUILLFOLD_PACKAGING_DIR}/package-files.py"
        --version "${PROJECT_VERSION}" --epoch "${quillfold_package_epoch}"
        --package "${QUILLFOLD_PACKAGE_NAME}" --maintainer "${QUILLFOLD_PACKAGE_MAINTAINER}"
        --app-man-source "${QUILLFOLD_PACKAGING_DIR}/zentrope-quillfold.1"
        --app-man "${QUILLFOLD_APP_MAN_PAGE}" --changelog "${QUILLFOLD_CHANGELOG}"
        --banner "${PROJECT_SOURCE_DIR}/resources/banner.png"
        --icons "${QUILLFOLD_PACKAGING_BUILD_DIR}/icons" --icon-sizes ${QUILLFOLD_ICON_SIZES}
    DEPENDS "${QUILLFOLD_PACKAGING_DIR}/package-files.py" "${QUILLFOLD_PACKAGING_DIR}/zentrope-quillfold.1"
        "${PROJECT_SOURCE_DIR}/resources/banner.png"
    COMMENT "Writing the package's changelog, the app's manual page and its icons"
    VERBATIM)

add_custom_target(quillfold_package_files ALL
    DEPENDS "${QUILLFOLD_MAN_PAGE}" "${QUILLFOLD_COMPLETION}" "${QUILLFOLD_APP_MAN_PAGE}" "${QUILLFOLD_CHANGELOG}" ${quillfold_icons})

#==============================================================================
# What the package installs. Files go in as Debian wants them: 0644, programs
# 0755, directories 0755.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(quillfold_file_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(quillfold_program_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

get_target_property(quillfold_vst3_bundle Quillfold_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(quillfold_lv2_bundle Quillfold_LV2 JUCE_PLUGIN_ARTEFACT_FILE)

install(DIRECTORY "${quillfold_vst3_bundle}" DESTINATION lib/vst3
    FILE_PERMISSIONS ${quillfold_file_permissions} DIRECTORY_PERMISSIONS ${quillfold_program_permissions})
install(DIRECTORY "${quillfold_lv2_bundle}" DESTINATION lib/lv2
    FILE_PERMISSIONS ${quillfold_file_permissions} DIRECTORY_PERMISSIONS ${quillfold_program_permissions})

install(PROGRAMS "$<TARGET_FILE:Quillfold_Standalone>" DESTINATION bin RENAME ${QUILLFOLD_PACKAGE_NAME})
install(PROGRAMS "$<TARGET_FILE:quillfold>" DESTINATION bin)

install(FILES "${QUILLFOLD_MAN_PAGE}" "${QUILLFOLD_APP_MAN_PAGE}" DESTINATION share/man/man1)
install(FILES "${QUILLFOLD_COMPLETION}" DESTINATION share/bash-completion/completions)
install(FILES "${QUILLFOLD_PACKAGING_DIR}/${QUILLFOLD_PACKAGE_NAME}.desktop" DESTINATION share/applications)
foreach(size IN LISTS QUILLFOLD_ICON_SIZES)
    install(FILES "${QUILLFOLD_PACKAGING_BUILD_DIR}/icons/${size}x${size}/apps/${QUILLFOLD_PACKAGE_NAME}.png"
        DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${QUILLFOLD_PACKAGING_DIR}/copyright" "${QUILLFOLD_CHANGELOG}"
    DESTINATION ${QUILLFOLD_PACKAGE_DOC_DIR})

# Stripping (cmake --install --strip, and CPack with CPACK_STRIP_FILES) as Debian's
# dh_strip does it: the bundles' plug-in libraries keep only their dynamic symbols,
# and no binary keeps its .comment and .note sections.
install(CODE "
if(CMAKE_INSTALL_DO_STRIP)
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(GLOB_RECURSE libraries \"\${root}/lib/vst3/*.so\" \"\${root}/lib/lv2/*.so\")
    foreach(library IN LISTS libraries)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
            \"\${library}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    foreach(program bin/${QUILLFOLD_PACKAGE_NAME} bin/quillfold)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\${root}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
")

#==============================================================================
# The package itself. Installing builds nothing first (CPack would otherwise build
# every target, the tests and benchmarks among them): scripts/package.sh builds what
# the package holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUILLFOLD_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zentrope")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${QUILLFOLD_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLFOLD_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the binaries link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries (for any window) and JACK's at run time, where
# dpkg-shlibdeps cannot see them; the tool needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1, libxrender1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The first line is the synopsis; CPack indents the rest and writes the empty line as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "idea composer for electronic music: VST3, LV2, app and tool
Zentrope Quillfold composes short musical ideas for producers of electronic
music: a chord progression, a bass line, an arpeggio, a melody and drums, from
a key, a mode, a length and a style, to hear at once and to drag into a host
as MIDI files.

This package holds the instrument plug-in in the VST3 and LV2 formats, where
every host looks for them, the standalone app (zentrope-quillfold) and the
quillfold command-line tool, which composes, renders and exports ideas
without a host.")

include(CPack)
