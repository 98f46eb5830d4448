# Fails when a document names a version of polynom other than the project's, as a version typed
# by hand does after the next release. The manual page takes the project's from the build.
#   cmake -DVERSION=1.0.0 -DSOURCE=<the source directory> -P document_versions.cmake
set(documents README.md DEVELOPING.md bench/README.md packaging/windows/README.txt
              doc/polynom.1.in)
set(named_version "polynom([ _-]|\\\\ )([0-9]+\\.[0-9]+(\\.[0-9]+)?)")
foreach(document IN LISTS documents)
  file(READ ${SOURCE}/${document} text)
  string(REGEX MATCHALL "${named_version}" names "${text}")
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^${named_version}$" "\\2" version "${name}")
    if(NOT version STREQUAL VERSION)
      message(SEND_ERROR "${document} names ${name}; the project's version is ${VERSION}")
    endif()
  endforeach()
endforeach()
