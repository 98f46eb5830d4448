# What `cmake --install` puts where, and the packages that CPack makes of it: a Debian package
# on Linux, a zip on Windows. The version of both is the project's.

# The texts read here: an edit configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE packaging/changelog)

if(WIN32)
  # The zip: the program beside its own README, the manual rendered as plain text, and the
  # licence, all with CR LF line ends for Notepad.
  install(TARGETS polynom RUNTIME DESTINATION .)
  # Each made at build time from its source; with -DGROFF=..., rendered as a manual page.
  set(texts)
  function(polynom_windows_text name source)
    add_custom_command(
      OUTPUT ${name}
      COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${PROJECT_BINARY_DIR}/${name} ${ARGN}
              -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      VERBATIM)
    set(texts ${texts} ${PROJECT_BINARY_DIR}/${name} PARENT_SCOPE)
  endfunction()
  find_program(POLYNOM_GROFF groff REQUIRED)
  polynom_windows_text(README.txt ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt)
  polynom_windows_text(polynom.txt ${POLYNOM_MANUAL_PAGE} -DGROFF=${POLYNOM_GROFF})
  polynom_windows_text(LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE)
  add_custom_target(polynom_texts ALL DEPENDS ${texts})
  install(FILES ${texts} DESTINATION .)
else()
  install(TARGETS polynom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Stripped, the program also loses the compilers' version notes, as a Debian build strips it.
  if(CMAKE_OBJCOPY)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/polynom\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  endif()

  # The release history, in the form Debian reads; its latest entry names this version.
  set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
  file(STRINGS ${changelog} latest LIMIT_COUNT 1)
  if(NOT latest MATCHES "^polynom \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog has no entry for ${PROJECT_VERSION} on top")
  endif()

  # The licence in Debian's machine-readable form: the permission text, each line indented and
  # each empty line a full stop. Debian names this licence Expat.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(FIND "${licence}" "Permission is hereby granted" start)
  string(SUBSTRING "${licence}" ${start} -1 licence)
  string(STRIP "${licence}" licence)
  string(REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REPLACE "\n" "\n " licence "${licence}")
  file(WRITE ${PROJECT_BINARY_DIR}/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: polynom\n"
       "\n"
       "Files: *\n"
       "Copyright: 2026 the polynom authors\n"
       "License: Expat\n"
       " ${licence}\n")

  # The manual page and the history compressed as Debian installs them, without a time stamp.
  find_program(POLYNOM_GZIP gzip REQUIRED)
  set(compressed)
  foreach(source ${POLYNOM_MANUAL_PAGE} ${PROJECT_SOURCE_DIR}/packaging/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(
      OUTPUT ${name}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${name}
      COMMAND ${POLYNOM_GZIP} -9nf ${name}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND compressed ${PROJECT_BINARY_DIR}/${name}.gz)
  endforeach()
  add_custom_target(polynom_docs ALL DEPENDS ${compressed})

  install(FILES ${PROJECT_BINARY_DIR}/polynom.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME polynom)
set(CPACK_PACKAGE_VENDOR "the polynom authors")
set(CPACK_PACKAGE_CONTACT "the polynom authors <polynom@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "derivative, antiderivative, sum and difference of two polynomials")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()

if(NOT WIN32)
  # lintian's overrides mean nothing outside a Debian package: they join the package's tree
  # alone, after the install into it.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/lintian_overrides.cmake)
  set(CPACK_POLYNOM_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "An interactive console program for polynomials in one real variable. It
asks for two polynomials, each by its order and its coefficients from the
highest power down, and prints both, the derivative and the antiderivative of
the first, their sum and their difference.

The numbers may be typed at a terminal or piped in from a file; the results
go to standard output, with six significant digits.")

include(CPack)
