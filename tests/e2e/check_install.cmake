# Installs the built tree into a scratch DESTDIR and checks that the program, its
# desktop entry, its icons and its AppStream metadata land where a freedesktop
# desktop finds them.
# Expects -DBUILD_DIR, -DSOURCE_DIR, -DDESTDIR, -DPREFIX, -DBINDIR, -DDATADIR.
file(REMOVE_RECURSE "${DESTDIR}")
set(ENV{DESTDIR} "${DESTDIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(root "${DESTDIR}${PREFIX}")
set(program "${root}/${BINDIR}/porlak")
set(entry "${root}/${DATADIR}/applications/porlak.desktop")
set(icon "${root}/${DATADIR}/icons/hicolor/scalable/apps/porlak.svg")

if(NOT EXISTS "${program}" OR IS_DIRECTORY "${program}")
  message(FATAL_ERROR "program not installed at ${program}:\n${output}")
endif()
execute_process(COMMAND test -x "${program}" RESULT_VARIABLE not_executable)
if(not_executable)
  message(FATAL_ERROR "installed program is not executable: ${program}")
endif()
function(expect_copy_of source installed)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${installed}" "${SOURCE_DIR}/data/${source}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${installed} is missing or differs from data/${source}")
  endif()
endfunction()
expect_copy_of(porlak.desktop "${entry}")
expect_copy_of(porlak.svg "${icon}")
expect_copy_of(io.github.porlak.porlak.metainfo.xml "${root}/${DATADIR}/metainfo/io.github.porlak.porlak.metainfo.xml")
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png "${root}/${DATADIR}/icons/hicolor/${size}x${size}/apps/porlak.png")
  if(NOT EXISTS "${png}")
    message(FATAL_ERROR "no ${size}x${size} icon at ${png}")
  endif()
endforeach()

# The entry must start the program by the name it is installed under and name the icon's file.
file(STRINGS "${entry}" exec REGEX "^Exec=")
file(STRINGS "${entry}" icon_key REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=porlak" OR NOT icon_key STREQUAL "Icon=porlak")
  message(FATAL_ERROR "desktop entry has '${exec}' and '${icon_key}', expected Exec=porlak and Icon=porlak")
endif()
# porlak reads no command line, so the entry must not offer to open files.
file(STRINGS "${entry}" mime_types REGEX "^MimeType=")
if(mime_types)
  message(FATAL_ERROR "desktop entry claims '${mime_types}' but porlak opens no file it is given")
endif()
file(REMOVE_RECURSE "${DESTDIR}")
